/*
 * Checks backup and restore on real files, with Python as the other party in both directions: it
 * verifies an archive the program wrote, and writes archives the program must accept or refuse.
 * The fixture keeps the archive outside the program's folder, so comparing snapshots of that
 * folder shows what a restore changed. A failure must raise an error and leave the program's
 * files, or an earlier archive, as they were.
 */
#include "core/store/b_r.h"
#include "harness/checks.h"
#include "harness/size_limit.h"

namespace {

class Backup : public InDirectory {
protected:
    Backup()
    {
        store_year(2024, {1, 2});
        make_folder("res/~folder/a");
        // "a/z" sorts before "a.b" and "B" only component by component and in lower case.
        for (const QString name :
             {"data/yearly/.id", "res/图.TMP", "res/~folder/a/z", "res/~folder/a.b", "res/~folder/B"})
            write_file(name, name.toUtf8());
    }

    // The map holds files only, so an empty folder has to be checked for by itself.
    QMap<QString, QByteArray> program_files() const { return files_below(ROOT_DIR); }

    /// Has Python write an archive of one folder item, after `change` has worked on `item` and `members`.
    void python_archive(const QString& change) const
    {
        // The change runs after the digest was taken, so altering a member leaves the digest stale
        // unless the change also sets it. Setting items to None leaves the manifest out. The link
        // member is marked as a symbolic link and is there for a change to add.
        run_python(R"(
import hashlib, json, sys, zipfile
members = {"data/新.txt": b"new"}
item = {"name": "data", "relative_path": "data", "type": "dir", "md5": hashlib.md5(b"new").hexdigest()}
items = [item]
link = zipfile.ZipInfo("data/link"); link.create_system = 3; link.external_attr = 0o120777 << 16
exec(sys.argv[2])
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    for name, content in members.items(): archive.writestr(name, content)
    if items is not None: archive.writestr("backup.json", json.dumps({"items": items})))",
                   {archive, change});
    }

    // Must stay above archive, whose initialiser uses it: members are initialised in the order
    // they are declared.
    QTemporaryDir elsewhere;
    const QString archive = elsewhere.filePath("备份");
};

} // namespace

TEST_F(Backup, PythonVerifiesTheArchiveFromItsManifest)
{
    // The four res files are skipped by name, so res still counts four: 图.TMP and the three below
    // ~folder. A leading ~ thus skips a file but not a folder, and .TMP in capitals is kept.
    for (const QString name : {"res/~lock", "res/._x", "res/a.tmp", "res/Thumbs.db", "字符坐标.xlsx"})
        write_file(name, "x");
    const QString path = elsewhere.filePath("new/folder/备份");
    const QString written = BackupRestore::backup(BACKUP_ITEMS + QStringList{"absent"}, path);
    EXPECT_EQ(written, QFileInfo(path).canonicalFilePath());
    // Python recomputes each digest from the members' contents, joined in the lower-case order of
    // their path components, and then the total from the item digests. Names outside ASCII need
    // flag 0x800, which marks them as UTF-8.
    EXPECT_EQ(run_python(R"(
import datetime, hashlib, json, sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
text = archive.read(archive.namelist()[-1]).decode()
manifest = json.loads(text)
assert text == json.dumps(manifest, indent=2, ensure_ascii=False) and list(manifest) == ["timestamp", "items", "total_md5"]
assert datetime.datetime.fromisoformat(manifest["timestamp"]).tzinfo is None
assert all(m.compress_type == zipfile.ZIP_DEFLATED and (m.filename.isascii() or m.flag_bits & 0x800) for m in archive.infolist())
for item in manifest["items"]:
    names = sorted((n for n in archive.namelist() if n.split("/")[0] == item["name"]), key=lambda n: n.lower().split("/"))
    assert hashlib.md5(b"".join(map(archive.read, names))).hexdigest() == item["md5"]
    print(*list(item.values())[:3], len(names))
assert hashlib.md5("".join(item["md5"] for item in manifest["items"]).encode()).hexdigest() == manifest["total_md5"])",
                         {path}),
              "data data dir 2\nres res dir 4\n字符坐标.xlsx 字符坐标.xlsx file 1");
}

TEST_F(Backup, ARestoreReplacesItsFoldersWholeAndLeavesTheRest)
{
    // Colon and backslash are ordinary characters in a Linux file name and must survive the round
    // trip.
    write_file("res/a:1\\扫描.jpg", "x");
    auto expected = program_files();
    BackupRestore::backup(BACKUP_ITEMS, archive);
    store_year(2024, {9});
    store_year(2025, {10});
    remove_path("res");
    // This file did not exist at the time of the backup, so the restore must leave it alone; the
    // assignment puts the new text into the expected files as well.
    write_file("字符坐标.xlsx", expected["字符坐标.xlsx"] = "made since");
    EXPECT_TRUE(BackupRestore::restore(archive));
    EXPECT_EQ(program_files(), expected);
}

TEST_F(Backup, RestoresPythonsArchiveWholeAndAnEmptyItem)
{
    // The digest passes over the names that a backup skips, but the restore takes whatever is there.
    python_archive(R"(
items.append({"name": "res", "relative_path": "res", "type": "dir", "md5": hashlib.md5().hexdigest()})
members.update({"data/~$a.xlsx": b"1", "data/._b": b"2", "data/sub/c.tmp": b"3", "data/Thumbs.db": b"4"})
members[zipfile.ZipInfo("data/empty/")] = b"")");
    BackupRestore::restore(archive);
    EXPECT_EQ(program_files(), (QMap<QString, QByteArray>{{"data/新.txt", "new"},
                                                          {"data/~$a.xlsx", "1"},
                                                          {"data/._b", "2"},
                                                          {"data/sub/c.tmp", "3"},
                                                          {"data/Thumbs.db", "4"}}));
    EXPECT_TRUE(QFileInfo("data/empty").isDir());
    EXPECT_TRUE(QFileInfo("res").isDir());
    // The archive has no yearly folder, yet there must be one after the restore.
    EXPECT_TRUE(QFileInfo(DATA_Y_DIR).isDir());
}

TEST_F(Backup, DataLinkedToAnotherDiskStaysThere)
{
    QDir().rename("data", elsewhere.filePath("disk"));
    QFile::link(elsewhere.filePath("disk"), "data");
    BackupRestore::backup(BACKUP_ITEMS, archive);
    store_year(2024, {9});
    // The restore must fill the folder behind the link and not put a new folder in the link's
    // place.
    BackupRestore::restore(archive);
    EXPECT_TRUE(QFileInfo("data").isSymLink());
    EXPECT_THAT(stored_ids(2024), ElementsAre(1, 2));
}

TEST_F(Backup, ABadArchiveIsRefusedBeforeAnythingIsTouched)
{
    const auto before = program_files();
    EXPECT_EQ(failure_of([&] { BackupRestore::restore(archive); }), "找不到备份文件: " + archive);

    std::vector<std::pair<QString, QString>> cases = {
        {"members['data/新.txt'] = b'other'", "备份文件已被篡改: data"},
        {"members.clear()", "备份文件已损坏或缺失: data"},
        {"members = {'data': b'new'}", "备份文件已损坏或缺失: data"},
        {"items = None", "备份文件已损坏，缺少校验信息"},
        {"items = 5", "备份文件的校验信息无效"},
        {"items.append({'name': 'res', 'md5': '', 'type': 'dir'})", "备份文件的校验信息无效"},
        {"item['name'] = '../data'", "备份文件含有不允许的名称"},
        // Each with its right digest, so only the names give the swap away.
        {"members['res/图.jpg'] = b'picture'; items = [dict(item, name='res', md5=hashlib.md5(b'picture').hexdigest()),"
         " dict(item, name='data', relative_path='res')]",
         "备份文件含有不允许的名称: res"},
        {"item['type'] = 'file'", "备份文件含有不允许的恢复位置"},
        {"items.append(item)", "备份文件含有不允许的恢复位置"},
        {"members[link] = b'/etc'", "备份文件含有不允许的成员"},
    };
    // An item may go back only to its own place: even data/yearly is refused, though it lies
    // within data.
    for (const QString target : {"/tmp/x", "..", "data/../..", "..\\x", "", ".", "tamosetup", "data/yearly"})
        cases.emplace_back("item['relative_path'] = r'" + target + "'", "备份文件含有不允许的恢复位置");
    for (const QString member : {"../x", "/x", "data\\..\\..\\x", "C:/x"})
        cases.emplace_back("members[r'" + member + "'] = b''", "备份文件含有不允许的成员");

    for (const auto& [change, refusal] : cases) {
        python_archive(change);
        EXPECT_THAT(failure_of([&] { BackupRestore::restore(archive); }), Begins(refusal))
            << change.toStdString();
        // Compared after each case, so a partial restore shows up at the archive that caused it.
        EXPECT_EQ(program_files(), before);
    }
}

TEST_F(Backup, AFailedBackupSaysSoAndLeavesTheEarlierArchive)
{
    write_file(archive, "earlier");
    EXPECT_EQ(failure_of([&] { BackupRestore::backup({"absent"}, archive); }), "没有找到任何可备份的文件");
    {
        const FileSizeLimit limit(500);
        EXPECT_THROW(BackupRestore::backup(BACKUP_ITEMS, archive), Error);
    }
    // The first opens but cannot be read from its start; the second makes a link that leads
    // nowhere.
    for (const QString unreadable : {"/proc/self/mem", "/not/mounted"}) { // even for root
        QFile::link(unreadable, "data/link");
        EXPECT_THROW(BackupRestore::backup(BACKUP_ITEMS, archive), Error);
        QFile::remove("data/link");
    }
    // No half-written archive may be left beside the earlier one.
    EXPECT_EQ(files_below(elsewhere.path()), (QMap<QString, QByteArray>{{"备份", "earlier"}}));
}

TEST_F(Backup, AnUnpackingCutShortGivesTheSystemsReason)
{
    BackupRestore::backup(BACKUP_ITEMS, archive);
    const auto before = program_files();
    {
        // A member that outgrows the limit is written in part, as on a disk that fills up.
        const FileSizeLimit limit(100);
        EXPECT_THAT(failure_of([&] { BackupRestore::restore(archive); }), Has("：File too large"));
    }
    // Some members were already unpacked in part, so this holds only if they went somewhere other
    // than the live folders.
    EXPECT_EQ(program_files(), before);
}
