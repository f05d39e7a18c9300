// Usage: fault_driver FOLDER ACTION. Performs one action in the real window and prints the boxes that came
// up.

#include "core/qzb/qzb.h"
#include "harness/program_directory.h"
#include "harness/sample_form.h"
#include "harness/user.h"
#include "support/atomic_file.h"
#include "support/console.h"

#include <QLineEdit>

int main(int argc, char** argv)
{
    const auto app = create_offscreen_application(argc, argv);
    enter_program_directory(QApplication::arguments().at(1));
    const QString action = QApplication::arguments().at(2);

    User user;
    MyTamo w;
    const auto press = [&](QPushButton* button) {
        // Printed as they come up: the user has read a success even if the process is killed right after.
        user.on_dialog = [](QDialog& dialog) {
            if (const auto* box = qobject_cast<QMessageBox*>(&dialog))
                print_line(box->windowTitle() + ' ' + box->text());
        };
        write_file("armed", {});
        user.answering(QMessageBox::Yes).click(button);
    };

    if (action == "restore") {
        user.click(w.t0_an_wh);
        user.choosing("backup.zip");
        press(w.t0_an_hf);
    } else if (action == "template") {
        user.click(w.t0_an_zfzb);
        user.in_picker([&](Qzb& picker) {
            user.choosing(SAMPLE_TYPE + ".png").click(picker.open_btn);
            user.type(picker.input_widgets["分"], "90,1");
            user.type(picker.input_widgets["角"], "85,1");
            press(picker.save_btn);
        });
        user.click(w.t4_an_qzb);
    } else {
        user.click(w.t0_an_sjlr);
        user.click_cell(w.t1_bgk, 0);
        w.t1_kk_rq->setDate({2020, 1, 1});
        user.choosing("bills.xlsx");
        const QHash<QString, QPushButton*> buttons = {
            {"save", w.t1_an_bc}, {"move", w.t1_an_xg}, {"import", w.t1_an_dr}, {"delete", w.t1_an_sc}};
        press(buttons.value(action));
    }
}
