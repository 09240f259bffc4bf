// String list text as the list files are written, the save dialog, and dates built from the
// fields of a record.
#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "VclTestSupport.h"

namespace {

TEST(StringsText, EveryLineEndsWithCrLf) {
    TStringList list;
    EXPECT_EQ(list.Text(), QString());
    list.Add(QStringLiteral("1*E00401000000A001"));
    list.Add(QString());
    list.Add(QStringLiteral("4*300833B2DDD9014000000001"));
    EXPECT_EQ(list.Text(), QStringLiteral("1*E00401000000A001\r\n\r\n4*300833B2DDD9014000000001\r\n"));
    // Read back, the text gives the same lines.
    TStringList back;
    back.SetText(list.Text());
    EXPECT_EQ(back.ToStringList(), list.ToStringList());

    // A memo: added lines end with CR LF; a last line typed without a break has none.
    TMemo memo;
    memo.Lines()->Add(QStringLiteral("a"));
    memo.Lines()->Add(QStringLiteral("b"));
    EXPECT_EQ(memo.Lines()->Text(), QStringLiteral("a\r\nb\r\n"));
    memo.SetText(QStringLiteral("a\nb"));
    EXPECT_EQ(memo.Lines()->Text(), QStringLiteral("a\r\nb"));
    memo.Clear();
    EXPECT_EQ(memo.Lines()->Text(), QString());
}

TEST(EncodeDateTime, FieldsThatFormNoDateRaiseTheConversionError) {
    const TDateTime t = EncodeDateTime(2024, 3, 31, 2, 30, 0, 0);   // a daylight-saving gap in many zones
    EXPECT_EQ(t.date(), QDate(2024, 3, 31));
    EXPECT_EQ(t.time(), QTime(2, 30, 0));
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 2, 29, 0, 0, 0, 0)), DateToStr(QDate(2024, 2, 29)));
    struct Bad {
        int y, mo, d, h, mi, s;
    } bad[] = {{2024, 0, 10, 1, 2, 3}, {2023, 2, 29, 0, 0, 0}, {2024, 4, 31, 0, 0, 0}, {2024, 1, 1, 24, 0, 0},
               {2024, 1, 1, 0, 60, 0},  {2024, 1, 1, 0, 0, 60},  {0, 1, 1, 0, 0, 0},     {10000, 1, 1, 0, 0, 0}};
    for (const Bad &b : bad) {
        try {
            EncodeDateTime(b.y, b.mo, b.d, b.h, b.mi, b.s, 0);
            ADD_FAILURE() << b.y << "-" << b.mo << "-" << b.d;
        } catch (const EConvertError &e) {
            const QString m = e.Message();
            EXPECT_TRUE(m.startsWith(QStringLiteral("''") + QString::number(b.y))) << m.toStdString();
            EXPECT_TRUE(m.endsWith(QStringLiteral(".0'' is not a valid date and time"))) << m.toStdString();
            EXPECT_TRUE(m.contains(QString::number(b.mi))) << m.toStdString();
        }
    }
}

// Runs `inDialog` on the file dialog once it is up; message boxes that open are counted and
// closed, so that a question can never hold the test.
struct DialogDriver {
    int questions = 0;
    QTimer boxes;
    explicit DialogDriver(std::function<void(QFileDialog *)> inDialog) {
        QTimer::singleShot(0, [inDialog] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            inDialog(dialog);
        });
        boxes.setInterval(10);
        QObject::connect(&boxes, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    ++questions;
                    box->reject();
                }
        });
        boxes.start();
    }
};

TEST(SaveDialog, ReplacesAnExistingFileWithoutAQuestion) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("list.txt"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TSaveDialog save;
    save.SetFilter(QStringLiteral("Any File(*.*)|*.*|Text File(*.Txt)|*.Txt"));
    DialogDriver driver([&](QFileDialog *dialog) {
        dialog->selectFile(existing);
        static_cast<QDialog *>(dialog)->accept();
        // A question would leave the dialog open; close it so that Execute returns.
        QTimer::singleShot(200, dialog, [dialog] { dialog->reject(); });
    });
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(driver.questions, 0);
    EXPECT_EQ(save.FileName(), existing);
}

TEST(SaveDialog, AnyFileShowsEveryNameAndTextFileAnyCase) {
    QTemporaryDir dir;
    const QStringList names = {"a.txt", "b.TXT", "c.Txt", "noext", "d.log"};
    for (const QString &name : names) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Row {
        int filter;
        QStringList shown;
    };
    for (const Row &row : {Row{1, {"a.txt", "b.TXT", "c.Txt", "d.log", "noext"}}, Row{2, {"a.txt", "b.TXT", "c.Txt"}}}) {
        SCOPED_TRACE(row.filter);
        TSaveDialog save;
        save.SetFilter(QStringLiteral("Any File(*.*)|*.*|Text File(*.Txt)|*.Txt"));
        save.SetFilterIndex(row.filter);
        save.SetInitialDir(dir.path());
        QStringList shown;
        DialogDriver driver([&](QFileDialog *dialog) {
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            ASSERT_NE(view, nullptr);
            auto enabledNames = [view] {
                QStringList out;
                const QAbstractItemModel *model = view->model();
                for (int i = 0; i < model->rowCount(view->rootIndex()); ++i) {
                    const QModelIndex index = model->index(i, 0, view->rootIndex());
                    if (model->flags(index) & Qt::ItemIsEnabled) out << index.data().toString();
                }
                out.sort();
                return out;
            };
            // The model lists the folder from a thread of its own: wait until it shows the
            // names the filter lets through, however long its rows take to come.
            const bool listed = QTest::qWaitFor([&] { return enabledNames() == row.shown; }, 3000);
            shown = enabledNames();
            dialog->reject();
            EXPECT_TRUE(listed) << "the list never showed just the filtered names";
        });
        EXPECT_FALSE(save.Execute());
        EXPECT_EQ(shown, row.shown);
    }
}

}  // namespace
