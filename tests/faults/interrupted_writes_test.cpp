// Each action is run again and again in a process of its own, with a fault at its first write, its second,
// and so on until it gets through. See injector.cpp.

#include "core/store/b_r.h"
#include "core/store/replacement.h"
#include "core/store/templates.h"
#include "harness/checks.h"
#include "support/workbook.h"

namespace {

struct Action {
    QString name;
    QString confirmation;
    /// Whether a failure that the user is told of leaves every file as it was.
    bool all_or_nothing;
};

const Action ACTIONS[] = {
    {"save", "数据保存成功！", true},      {"move", "数据已修改！", true},
    {"import", "成功导入", false},         {"delete", "已删除", true},
    {"template", "坐标数据另存至", false}, {"restore", "数据已恢复！", true},
};

/// The rows of every year file and of the template store, which must all open, and the pictures.
using Content = QMap<QString, QStringList>;

Content content()
{
    Content files;
    for (const QString& path : get_data_y_files() + QStringList{ZF_ZB_FILE})
        files[QFileInfo(path).fileName()] = lines(read_feather(path));
    files["res"] = files_below("res").keys();
    return files;
}

std::set<qint64> all_ids()
{
    const std::vector<qint64> ids = DataManager().load_data().integers("ID");
    return {ids.begin(), ids.end()};
}

class InterruptedWrites : public testing::TestWithParam<std::tuple<Action, const char*>> {
protected:
    static void prepare()
    {
        make_folder(PICTURE_FOLDER);
        store_template(template_table(SAMPLE_TYPE));
        store_year(2019, {9});
        BackupRestore::backup(BACKUP_ITEMS, "backup.zip");
        remove_path(year_path(2019));

        store_year(2020, {1, 2});
        store_year(QDate::currentDate().year(), {3, 4});
        write_workbook("bills.xlsx",
                       records({2020, 1, 1}, {7}).appended(records({2021, 1, 1}, {8})).without("ID"));
        QImage picture(100, 50, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.save(SAMPLE_TYPE + ".png");
        picture.save(PICTURE_FOLDER + '/' + SAMPLE_TYPE + ".png");
    }

    /// Returns what the driver printed, and then does what the next start would do first.
    static QString run(const QString& action, const char* kind, int at)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_PRELOAD", FAULT_INJECTOR);
        environment.insert("FAULT_FOLDER", ROOT_DIR);
        environment.insert("FAULT_KIND", kind);
        environment.insert("FAULT_AT", QString::number(at));
        environment.insert("TMPDIR", staging().path());
        QProcess driver;
        driver.setProcessEnvironment(environment);
        driver.start(FAULT_DRIVER, {ROOT_DIR, action});
        EXPECT_TRUE(driver.waitForFinished(300'000));

        const QString output = driver.readAllStandardOutput();
        const bool killed = output.contains("FAULT") && kind == QString("kill");
        EXPECT_TRUE(killed || (driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0))
            << driver.readAllStandardError().toStdString();
        // Left running on a half-restored folder, it would take entries that the next start throws away.
        EXPECT_TRUE(killed || !Replacement::is_interrupted(ROOT_DIR) || output.contains("程序将退出"));
        Replacement::undo_interrupted(ROOT_DIR, BACKUP_ITEMS);
        return output;
    }

    /// Takes what a killed restore cannot clear away.
    static const QTemporaryDir& staging()
    {
        static const QTemporaryDir folder;
        return folder;
    }
};

} // namespace

TEST_P(InterruptedWrites, LoseNothingAndClaimNothing)
{
    const auto& [action, kind] = GetParam();
    Content before, after;
    std::set<qint64> ids_to_keep;
    {
        const ProgramDirectory directory;
        prepare();
        before = content();
        const std::set<qint64> ids_before = all_ids();
        ASSERT_THAT(run(action.name, kind, 0), Has(action.confirmation));
        after = content();
        std::ranges::set_intersection(ids_before, all_ids(), std::inserter(ids_to_keep, ids_to_keep.end()));
        ASSERT_NE(before, after);
    }

    for (int at = 1;; ++at) {
        const ProgramDirectory directory;
        prepare();
        const QString output = run(action.name, kind, at);
        if (!output.contains("FAULT")) {
            EXPECT_GT(at, 4) << "the injector no longer sees the writes";
            std::cout << at - 1 << " fault points\n";
            break;
        }

        SCOPED_TRACE(std::to_string(at) + ": " + output.toStdString());
        const Content now = content();
        for (const QString& file : before.keys() + after.keys() + now.keys())
            EXPECT_THAT(now.value(file), testing::AnyOf(before.value(file), after.value(file)))
                << file.toStdString();
        EXPECT_THAT(all_ids(), testing::IsSupersetOf(ids_to_keep));

        if (output.contains(action.confirmation)) {
            EXPECT_EQ(now, after);
            continue;
        }
        if (kind != QString("kill")) {
            EXPECT_THAT(output, testing::AnyOf(Has("\n错误 "), Has("\n失败 ")));
        }
        if (kind == QString("fail") && !output.contains("FAULT rename") && output.contains("\n错误 ")) {
            // Told as the system tells it, of the file that the user knows, not of a scratch copy.
            EXPECT_THAT(output, Has("No space left on device"));
            EXPECT_FALSE(output.contains(QRegularExpression(R"(/~[^/]*\.(new/|tmp：))")));
        }
        if (action.name == "restore" || (kind == QString("fail") && action.all_or_nothing)) {
            EXPECT_THAT(now, testing::AnyOf(before, kind == QString("kill") ? after : before));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, InterruptedWrites,
                         testing::Combine(testing::ValuesIn(ACTIONS),
                                          testing::Values("fail", "broken", "kill")),
                         [](const auto& test) {
                             return std::get<0>(test.param).name.toStdString() + '_'
                                    + std::get<1>(test.param);
                         });
