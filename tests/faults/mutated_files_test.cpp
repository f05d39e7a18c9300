// Damaged files must end in an Error or be read, and never crash or hang. The rounds are seeded; set
// MUTATION_ROUNDS for more of them, best under the "sanitize" preset.

#include "core/store/b_r.h"
#include "core/store/bills.h"
#include "core/widgets/data_model.h"
#include "harness/checks.h"
#include "support/picture.h"
#include "support/workbook.h"
#include "support/zip_archive.h"

#include <random>

namespace {

// Each test gets a fixture of its own, so its random sequence starts from the same seed whatever
// other tests ran before it.
class MutatedFiles : public InDirectory {
protected:
    // Gives 0 to `limit` - 1. The limit must be above zero, or the remainder is undefined.
    int below(int limit) { return int(_random() % unsigned(limit)); }

    // Works on its own copy, so the caller's bytes stay sound for the next round. They must not be
    // empty, as `below` needs a size above zero.
    QByteArray mutated(QByteArray bytes)
    {
        // One round in five cuts the file short, always by at least one byte and possibly to
        // nothing.
        if (below(5) == 0)
            return bytes.left(below(bytes.size()));
        // Makes 1, 2, 4 or 8 changes. A change may hit the same place again or write the byte that
        // was there, so a round can leave the file as it was.
        for (int changes = 1 << below(4); changes > 0; --changes) {
            // Most formats keep their structure near one end.
            const int near_an_end = below(std::min(bytes.size(), 1200));
            // Anywhere, near the start, or as far from the end: of 5000 bytes the second lies in 0
            // to 1199 and the third in 3800 to 4999.
            const int places[] = {below(bytes.size()), near_an_end, bytes.size() - 1 - near_an_end};
            // Besides a random byte these are the extremes of a signed or unsigned byte, and a
            // digit, which keeps a number written as text readable but wrong.
            const int values[] = {below(256), 0, 0xFF, 0x7F, '0' + below(10)};
            bytes[places[below(3)]] = char(values[below(5)]);
        }
        return bytes;
    }

    /// `damage` puts a damaged file in place, and `use` reads it as the program would.
    void repeat(const std::function<void()>& damage, const std::function<void()>& use)
    {
        // A value that is no number reads as 0, and the test then fails below for want of a
        // refusal.
        const int rounds = qEnvironmentVariableIsSet("MUTATION_ROUNDS")
                               ? qEnvironmentVariableIntValue("MUTATION_ROUNDS")
                               : 150;
        // The sound file must be read first, outside the `try`: if that threw, later refusals
        // would prove nothing about the damage.
        use();
        int refused = 0;
        for (int round = 0; round < rounds; ++round) {
            // Also outside the `try`, so that a failure to write the damaged file fails the test
            // and is not counted as a refusal.
            damage();
            try {
                use();
            } catch (const std::exception& error) {
                EXPECT_NE(error_text(error), "");
                ++refused;
            }
        }
        // Without a single refusal the damage probably never reached the reader.
        EXPECT_GT(refused, 0);
        std::cout << refused << " of " << rounds << " refused\n";
    }

    void damage_bytes(const QString& path, const std::function<void()>& use)
    {
        // Read once, so that each round damages the sound bytes and changes do not pile up.
        const QByteArray sound = read_file(path);
        repeat([&] { write_file(path, mutated(sound)); }, use);
    }

    /// Under intact check sums, so that the damage reaches whatever reads the members.
    void damage_members(const QString& path, const std::function<void()>& use)
    {
        std::vector<ZipEntry> sound;
        const ZipReader archive(path);
        for (const ZipMember& member : archive.members()) {
            sound.push_back({member.name, {}});
            archive.read(member, [&](std::string_view bytes) {
                // Appends, so that a member may arrive in several pieces.
                sound.back().content.append(bytes.data(), int(bytes.size()));
            });
        }
        const auto damage = [&] {
            // A fresh copy for each round, in which one member is damaged and the others stay
            // sound.
            std::vector<ZipEntry> entries = sound;
            QByteArray& content = entries[size_t(below(int(entries.size())))].content;
            content = mutated(content);
            write_zip(path, entries);
        };
        repeat(damage, use);
    }

private:
    std::mt19937 _random{20240307};
};

} // namespace

TEST_F(MutatedFiles, YearFiles)
{
    store_year(2024, {1, 2, 3});
    damage_bytes(year_path(2024), [] {
        // Nothing that an earlier round may have left in this file carries over into the next.
        remove_path(DATA_Y_DIR + "/.id");
        DataManager store;
        MyModel model(store.load_data(2024));
        // Sorting and fetching go on to use the loaded values, where damage that loading let
        // through could still do harm.
        for (int column = 0; column < model.columnCount(); ++column)
            model.sort(column);
        for (int row = 0; row < model.rowCount(); ++row)
            model.get_row_data(row);
        Bill bill = sample_bill();
        // The sample is dated today; this date puts the bill into the year whose file is damaged.
        bill.date = {2024, 1, 1};
        save_bill(store, bill);
    });
}

TEST_F(MutatedFiles, Workbooks)
{
    // Text, whole numbers, fractions, booleans, formulas and dates give the reader different kinds
    // of cells to meet damaged.
    run_python(R"(
import datetime, xlwt
book = xlwt.Workbook(); sheet = book.add_sheet("s")
for row in range(400):
    for column, value in enumerate(["单位名称%d" % row, row, row / 7, True, xlwt.Formula("1+1")]): sheet.write(row, column, value)
    sheet.write(row, 5, datetime.date(2024, 3, 7), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
book.save("a.xls"))");
    damage_bytes("a.xls", [] { read_first_sheet("a.xls"); });
    // Two workbooks, because the first is left damaged after its rounds and the second must start
    // sound.
    for (const QString name : {"a.xlsx", "b.xlsx"})
        write_workbook(name, records({2024, 1, 1}, {1, 2, 3}), {"金额"});
    damage_bytes("a.xlsx", [] { read_first_sheet("a.xlsx"); });
    damage_members("b.xlsx", [] { read_first_sheet("b.xlsx"); });
}

TEST_F(MutatedFiles, Pictures)
{
    for (const QString name : {"a.jpg", "a.png", "a.bmp"}) {
        // A small cut-out keeps the many rounds quick.
        draw_sample_form(150).copy(0, 100, 60, 40).save(name);
        damage_bytes(name, [&] {
            // Writes under another name, so that only `damage` changes the source.
            rescale_picture(name, "stored " + name, {100, 100});
            decode_picture("stored " + name);
        });
    }
}

TEST_F(MutatedFiles, BackupsRestoreTheRightRecordsOrNone)
{
    store_year(2024, {1, 2, 3});
    const QByteArray year = read_file(year_path(2024));
    for (const QString name : {"a.zip", "b.zip"})
        BackupRestore::backup(BACKUP_ITEMS, name);
    const auto restore = [&](const QString& name) {
        // The guard checks on leaving, also when `restore` throws. Accepted or refused, the backup
        // must leave exactly one file in the data folder, hidden ones counted, with the original
        // bytes.
        const auto check = qScopeGuard([&] { EXPECT_EQ(files_below(DATA_DIR).values(), QList{year}); });
        BackupRestore::restore(name);
    };
    damage_bytes("a.zip", [&] { restore("a.zip"); });
    damage_members("b.zip", [&] { restore("b.zip"); });
}
