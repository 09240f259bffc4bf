// A layout made in Qt Designer from the layer's classes, and the JPEG picture.
#include "VclTestSupport.h"

#include "ui_PromotedForm.h"

#include <QFile>

namespace {

// The recorder collects any error message raised while the layout is built; on failure the
// messages are printed joined by '|', so all of them appear in one message.
TEST(Layout, PromotedControlsTakeTheirPropertiesFromTheUiFile) {
    ErrorRecorder errors;
    TForm form;
    Ui::PromotedForm ui;
    ui.setupUi(&form);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(QLatin1Char('|')).toStdString();

    TEdit *edit = ui.Edit1;
    EXPECT_EQ(edit->Tag(), 7);
    EXPECT_EQ(edit->MaxLength(), 3);
    EXPECT_EQ(edit->Text(), QStringLiteral("12345"));   // the layout's own text is not cut
    EXPECT_EQ(ui.Memo1->Tag(), 1);
    EXPECT_EQ(ui.ComboBox1->ItemIndex(), 1);
    EXPECT_EQ(ui.ComboBox1->Style(), csDropDownList);
    EXPECT_EQ(ui.ComboBox2->Style(), csDropDown);
    // The editable combo (csDropDown) is required to have no completer on its line edit, so typed
    // text is not completed from the items.
    EXPECT_EQ(ui.ComboBox2->lineEdit()->completer(), nullptr);
    EXPECT_EQ(ui.BitBtn1->Kind(), bkOK);
    EXPECT_TRUE(ui.BitBtn1->Default());
    EXPECT_EQ(ui.BitBtn1->Caption(), QStringLiteral("Start"));
    EXPECT_EQ(ui.RadioGroup1->Items()->Count(), 2);
    EXPECT_EQ(ui.RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(ui.PageControl1->PageCount(), 2);
    EXPECT_EQ(ui.PageControl1->Pages(1)->Caption(), QStringLiteral("Tag"));
    EXPECT_EQ(ui.ListView1->SortType(), stText);
    ASSERT_EQ(ui.StatusBar1->PanelCount(), 3);
    EXPECT_EQ(ui.StatusBar1->Panels(0)->Text(), QStringLiteral("COM1:Closed"));
    EXPECT_EQ(ui.StatusBar1->Panels(1)->Width(), 130);
    EXPECT_EQ(ui.StatusBar1->Panels(1)->Alignment(), taCenter);
    EXPECT_EQ(ui.StatusBar1->Panels(2)->Alignment(), taLeftJustify);
    EXPECT_FALSE(ui.Image1->Empty());
    ASSERT_EQ(ui.CheckListBox1->Count(), 2);
    EXPECT_FALSE(ui.CheckListBox1->Checked(0));
    EXPECT_TRUE(ui.CheckListBox1->Checked(1));
    EXPECT_TRUE(ui.CheckListBox1->item(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(form.FindControl<TEdit>(QStringLiteral("Edit1")), edit);
}

TEST(Picture, JpegDecodedFromResourceAndStretched) {
    TImage image;
    image.resize(60, 40);
    image.LoadFromFile(QStringLiteral(":/logo.jpg"));
    // The loaded picture keeps its own 240 by 150 pixels even though the control is 60 by 40; the
    // scaling happens only when the control draws.
    EXPECT_EQ(image.Picture().size(), QSize(240, 150));
    // The picture's top is dark blue, its reader body orange.
    const QColor top = image.Picture().pixelColor(5, 5);
    EXPECT_GT(top.blue(), top.red());
    // grab renders the control as shown, so the image has the control's 60 by 40 size. Point (1,
    // 1) falls in the picture's top, and (30, 17), near the middle, falls in its body.
    const QImage shown = image.grab().toImage();
    EXPECT_EQ(shown.size(), QSize(60, 40));
    const QColor corner = shown.pixelColor(1, 1);
    EXPECT_GT(corner.blue(), corner.red());
    const QColor middle = shown.pixelColor(30, 17);   // the stretched reader body
    EXPECT_GT(middle.red(), middle.blue());
}

TEST(Picture, BytesThatAreNoJpegRaise) {
    QFile f(QStringLiteral(":/logo.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray jpeg = f.readAll();
    TImage image;
    image.LoadFromBytes(jpeg);
    EXPECT_FALSE(image.Empty());
    // Four inputs that must fail: nothing, plain text, the first 40 bytes of the real file, and
    // 5000 bytes of 0xff; each one must throw EConvertError.
    for (const QByteArray &bad : {QByteArray(), QByteArray("not a picture"), jpeg.left(40), QByteArray(5000, '\xff')}) {
        EXPECT_THROW(image.LoadFromBytes(bad), EConvertError);
        EXPECT_FALSE(image.Empty());   // the old picture stays
    }
    // Half of the file may decode either to a picture of the full size or to a null image. Either
    // way it must not throw and must not give another size.
    EXPECT_TRUE(DecodeJpeg(jpeg.left(jpeg.size() / 2)).size() == QSize(240, 150) ||
                DecodeJpeg(jpeg.left(jpeg.size() / 2)).isNull());
    EXPECT_THROW(image.LoadFromFile(QStringLiteral("/nonexistent/x.jpg")), EConvertError);
    // A header claiming a huge picture is refused before any memory is taken for it.
    QByteArray forged = jpeg;
    const int sof = forged.indexOf(QByteArray("\xff\xc0", 2));
    // indexOf gives -1 when the marker is absent; the assertion stops the test there, before the
    // writes at 5 and 7 bytes past it.
    ASSERT_GT(sof, 0);
    forged[sof + 5] = '\xff';   // height, high byte
    forged[sof + 7] = '\xff';   // width, high byte
    // DecodeJpeg reports the refusal as a null image, while LoadFromBytes reports bad input by
    // throwing.
    EXPECT_TRUE(DecodeJpeg(forged).isNull());
}

TEST(Dialogs, TestHookAnswersInsteadOfADialog) {
    std::vector<bool> kinds;
    // The hook answers in place of a dialog. It records whether each call is for saving, declines
    // saves, and for opens sets a file name and accepts; Execute returns its answer.
    TOpenDialog::SetTestHook([&](TOpenDialog &d) {
        kinds.push_back(d.IsSave());
        if (d.IsSave()) return false;
        d.SetFileName(QStringLiteral("/tmp/list.txt"));
        return true;
    });
    TOpenDialog open;
    TSaveDialog save;
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName(), QStringLiteral("/tmp/list.txt"));
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(kinds, (std::vector<bool>{false, true}));
    // Setting an empty function removes this lambda, which refers to kinds on this test's stack.
    TOpenDialog::SetTestHook({});
    // QtFilters reads VCL-style description|pattern pairs and keeps one entry per pair, its
    // description, with *.* written as *.
    EXPECT_EQ(TOpenDialog::QtFilters(QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*")),
              (QStringList{"Text files (*.txt)", "All files (*)"}));
}

TEST(Menus, ItemClickRunsThroughDispatch) {
    ErrorRecorder errors;
    TPopupMenu menu;
    int clicks = 0;
    TMenuItem *copy = menu.Add(QStringLiteral("Copy"), [&](TObject *) { ++clicks; });
    menu.Add(QStringLiteral("-"));
    menu.Add(QStringLiteral("Bad"), [](TObject *) { StrToInt(QStringLiteral("q")); });
    EXPECT_EQ(menu.Count(), 3);
    // The separator counts toward Count, which gives 3, but Items returns nullptr for it.
    EXPECT_EQ(menu.Items(1), nullptr);
    copy->Click();
    // The Bad handler's StrToInt throws. Click goes through the dispatch, which catches the error
    // and hands its message to the recorder instead of letting it reach the test.
    menu.Items(2)->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(errors.messages, QStringList{"'q' is not a valid integer value"});
}

}  // namespace
