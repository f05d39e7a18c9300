#include "core/store/b_r.h"

#include "core/config.h"
#include "core/store/replacement.h"
#include "platform/files.h"
#include "support/atomic_file.h"
#include "support/error.h"
#include "support/zip_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <chrono>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const QString MANIFEST = "backup.json";

struct ItemRecord {
    QString name;
    QString relative_path;
    bool is_file;
    QString md5;
};

/// Lock files, half-written files and thumbnails.
bool is_skipped(const QString& name)
{
    return name.startsWith('~') || name.startsWith("._") || name.endsWith(".tmp") || name == "Thumbs.db";
}

/// A link to something that is missing, such as a disk that is not mounted, must not pass for absent.
bool is_present(const fs::path& path)
{
    if (fs::is_symlink(path) && !fs::exists(path))
        throw Error("链接 " + platform::from_path(path) + " 指向的位置不存在");
    return fs::exists(path);
}

/// Which entries below a folder item a walk takes.
enum class Entries {
    Archived, ///< the files that pass the skip rule
    All,      ///< every file and, ending in "/", every folder
};

/// What follows the item's own path for each entry, in digest order: "/yearly/.id" in a folder, and the
/// empty text for an item that is itself a file.
QStringList entries_of(const QString& item, Entries taken = Entries::Archived)
{
    const fs::path root = platform::to_path(item);
    if (!fs::is_directory(root))
        return fs::exists(root) ? QStringList{QString()} : QStringList();

    // Unlike QDirIterator, this fails on a folder that it cannot read.
    QStringList found;
    for (const auto& entry :
         fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink)) {
        const bool is_taken =
            taken == Entries::All || !is_skipped(platform::from_path(entry.path().filename()));
        const bool is_folder = taken == Entries::All && entry.is_directory();
        const QString path = '/' + platform::from_path(entry.path().lexically_relative(root));
        if (is_taken && is_present(entry) && (entry.is_regular_file() || is_folder))
            found += is_folder ? path + '/' : path;
    }
    // With the separator below every character, paths compare component by component.
    const auto key = [](const QString& path) {
        return std::pair(path.toLower().replace('/', QChar(0)).toStdString(), path);
    };
    std::sort(found.begin(), found.end(),
              [&](const QString& a, const QString& b) { return key(a) < key(b); });
    return found;
}

QString timestamp()
{
    using namespace std::chrono;
    const qint64 now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const QString seconds = QDateTime::fromSecsSinceEpoch(now / 1'000'000).toString(Qt::ISODate);
    return now % 1'000'000 == 0 ? seconds : seconds + QString::asprintf(".%06d", int(now % 1'000'000));
}

/// Adds the item's files to `entries`. Each is read once, so the digest is of the very bytes archived.
ItemRecord archive_item(const QFileInfo& item, std::vector<ZipEntry>& entries)
{
    // An item that is itself a link keeps its own name and place, which are those that a restore takes.
    const QFileInfo given(QDir::cleanPath(item.absoluteFilePath()));
    const QString path = QDir(given.dir().canonicalPath()).filePath(given.fileName());
    const QString inside = QDir(QDir(ROOT_DIR).canonicalPath()).relativeFilePath(path);

    QCryptographicHash digest(QCryptographicHash::Md5);
    for (const QString& file : entries_of(path)) {
        entries.push_back({given.fileName() + file, read_file(path + file)});
        digest.addData(entries.back().content);
    }
    return {given.fileName(), QDir::toNativeSeparators(inside.section('/', 0, 0) == ".." ? path : inside),
            item.isFile(), digest.result().toHex()};
}

QByteArray manifest_text(const QString& started, const std::vector<ItemRecord>& records)
{
    Json manifest = {{"timestamp", started.toStdString()}, {"items", Json::array()}};
    QCryptographicHash total(QCryptographicHash::Md5);
    for (const ItemRecord& record : records) {
        manifest["items"].push_back({{"name", record.name.toStdString()},
                                     {"relative_path", record.relative_path.toStdString()},
                                     {"type", record.is_file ? "file" : "dir"},
                                     {"md5", record.md5.toStdString()}});
        total.addData(record.md5.toLatin1());
    }
    manifest["total_md5"] = total.result().toHex().toStdString();
    return QByteArray::fromStdString(manifest.dump(2));
}

/// Whether the path stays inside the folder that it is joined to, on any system.
bool stays_inside(QString path)
{
    static const QRegularExpression drive("^[A-Za-z]:");
    const auto is_name = [](const QString& part) { return !part.isEmpty() && part != "." && part != ".."; };
    return !path.contains(drive) && !path.contains(QChar(0))
           && std::ranges::all_of(path.replace('\\', '/').split('/'), is_name);
}

void extract(const QString& zip_path, const QString& staging)
{
    const ZipReader archive(zip_path);
    auto room = quint64(QStorageInfo(staging).bytesAvailable());
    for (const ZipMember& member : archive.members()) {
        const bool is_folder = member.name.endsWith('/');
        const QString name = member.name.chopped(is_folder ? 1 : 0);
        if (member.is_special || !stays_inside(name))
            throw Error("备份文件含有不允许的成员: " + member.name);
        if (member.size > room)
            throw Error("临时文件夹的空间不足以解压 " + member.name);
        room -= member.size;

        QFile file(staging + '/' + name);
        make_folder(is_folder ? file.fileName() : QFileInfo(file).path());
        if (is_folder)
            continue;
        const auto check = [&](bool written) {
            if (!written)
                throw Error("无法解压 " + member.name + "：" + file.errorString());
        };
        check(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        archive.read(member, [&](std::string_view bytes) {
            check(write_whole(file, bytes.data(), qint64(bytes.size())));
        });
    }
}

std::vector<ItemRecord> read_manifest(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw Error("备份文件已损坏，缺少校验信息");
    return with_error_prefix("备份文件的校验信息无效: ", [&] {
        const Json manifest = Json::parse(read_file(path).toStdString());
        std::vector<ItemRecord> records;
        for (const Json& item : manifest.at("items").get_ref<const Json::array_t&>()) {
            const auto text = [&](const char* key) {
                return QString::fromStdString(item.at(key).get<std::string>());
            };
            records.push_back({text("name"), text("relative_path"), text("type") == "file", text("md5")});
        }
        return records;
    });
}

void check_targets(const std::vector<ItemRecord>& records)
{
    QStringList targets_left = BACKUP_ITEMS;
    for (const ItemRecord& record : records) {
        const bool target_is_file = record.relative_path.contains('.');
        if (!targets_left.removeOne(record.relative_path) || record.is_file != target_is_file)
            throw Error("备份文件含有不允许的恢复位置: " + record.relative_path);
        // The staged item is found by its name and put at its place, and a backup names every item after
        // the last part of its place: an item named after another would put its files in the wrong folder.
        if (!stays_inside(record.name) || record.name.contains('/') || record.name.contains('\\')
            || record.name != QFileInfo(record.relative_path).fileName())
            throw Error("备份文件含有不允许的名称: " + record.name);
    }
}

void verify(const ItemRecord& record, const QString& staged)
{
    // An archive has no member for a folder without files.
    const bool matches = BackupRestore::get_md5(staged) == record.md5;
    const QFileInfo found(staged);
    if (found.exists() ? found.isFile() != record.is_file : record.is_file || !matches)
        throw Error("备份文件已损坏或缺失: " + record.name);
    if (!matches)
        throw Error("备份文件已被篡改: " + record.name);
}

/// Copies the staged item whole, and returns once it is on the disk. The skip rule keeps scratch files out
/// of a backup; what an archive does hold is restored.
void copy_item(const ItemRecord& record, const QString& staged, const QString& target)
{
    // The copy is built under a scratch name, but the user knows its files by the place that it takes.
    const QString place = QDir(ROOT_DIR).filePath(record.relative_path);
    if (!record.is_file)
        make_folder(target);
    for (const QString& entry : entries_of(staged, Entries::All)) {
        if (entry.endsWith('/')) {
            make_folder(target + entry.chopped(1));
            continue;
        }
        make_folder(QFileInfo(target + entry).path());
        write_atomically(target + entry, read_file(staged + entry), place + entry);
    }
    if (record.relative_path == QFileInfo(DATA_DIR).fileName())
        make_folder(target + '/' + QFileInfo(DATA_Y_DIR).fileName());
}

} // namespace

QString BackupRestore::get_md5(const QString& path)
{
    QCryptographicHash digest(QCryptographicHash::Md5);
    for (const QString& file : entries_of(path))
        digest.addData(read_file(path + file));
    return digest.result().toHex();
}

QString BackupRestore::backup(const QStringList& items, const QString& zip_path)
{
    const QString started = timestamp();
    std::vector<ZipEntry> entries;
    std::vector<ItemRecord> records;
    for (const QString& item : items) {
        if (is_present(platform::to_path(item)))
            records.push_back(archive_item(QFileInfo(item), entries));
    }
    if (records.empty())
        throw Error("没有找到任何可备份的文件");

    entries.push_back({MANIFEST, manifest_text(started, records)});
    make_folder(QFileInfo(zip_path).absolutePath());
    write_zip(zip_path, entries);
    return QFileInfo(zip_path).canonicalFilePath();
}

bool BackupRestore::restore(const QString& zip_path)
{
    if (!QFileInfo::exists(zip_path))
        throw Error("找不到备份文件: " + QDir::toNativeSeparators(zip_path));
    const QTemporaryDir staging;
    if (!staging.isValid())
        throw Error("无法创建临时文件夹：" + staging.errorString());

    extract(zip_path, staging.path());
    const std::vector<ItemRecord> records = read_manifest(staging.filePath(MANIFEST));
    check_targets(records);
    for (const ItemRecord& record : records)
        verify(record, staging.filePath(record.name));

    make_folder(DATA_Y_DIR); // for an archive that has no "data"
    Replacement replacement(ROOT_DIR, BACKUP_ITEMS);
    for (const ItemRecord& record : records)
        copy_item(record, staging.filePath(record.name), replacement.prepare(record.relative_path));
    replacement.commit();
    return true;
}
