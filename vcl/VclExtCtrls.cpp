/*
 * Implements the panel, the radio group, the JPEG decoder, the image control and the timer. The
 * radio group keeps its item texts in texts_ as the only source and rebuilds every button from
 * them. Its Items object writes into those texts and defers the rebuild while an update bracket is
 * open. DecodeJpeg feeds bytes to libjpeg and turns its fatal errors into a null image through
 * longjmp. TImage loads through it, and TTimer runs each tick through Application->Dispatch.
 */
#include "VclExtCtrls.h"
#include "VclStdCtrls.h"

#include <QFile>
#include <QGridLayout>
#include <QPainter>

#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

// ---- TPanel

TPanel::TPanel(QWidget *parent) : TControlOf<QFrame>(parent) {}

void TPanel::SetCaption(const QString &caption) {
    caption_ = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent *e) {
    QFrame::paintEvent(e);
    if (caption_.isEmpty()) return;
    QPainter p(this);
    // The caption is drawn over the frame, centred in the area inside the bevel.
    p.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

// ---- TRadioGroup

class TRadioGroup::GroupItems : public TStrings {
public:
    explicit GroupItems(TRadioGroup *group) : group_(group) {}
    int Count() const override { return group_->texts_.size(); }
    QString Strings(int index) const override {
        if (index < 0 || index >= group_->texts_.size()) IndexError(index);
        return group_->texts_.at(index);
    }
    void SetStrings(int index, const QString &s) override {
        if (index < 0 || index >= group_->texts_.size()) IndexError(index);
        group_->texts_[index] = s;
        // Renames the existing button in place instead of rebuilding the buttons.
        group_->buttons_[index]->setText(s);
    }
    void Insert(int index, const QString &s) override {
        if (index < 0 || index > group_->texts_.size()) IndexError(index);
        group_->texts_.insert(index, s);
        // Inside BeginUpdate/EndUpdate the rebuild waits for the outermost EndUpdate.
        if (depth_ == 0) group_->Rebuild();
    }
    void Delete(int index) override {
        if (index < 0 || index >= group_->texts_.size()) IndexError(index);
        group_->texts_.removeAt(index);
        if (depth_ == 0) group_->Rebuild();
    }
    void Clear() override {
        group_->texts_.clear();
        if (depth_ == 0) group_->Rebuild();
    }
    void BeginUpdate() override { ++depth_; }
    void EndUpdate() override {
        if (--depth_ == 0) group_->Rebuild();
    }

private:
    TRadioGroup *group_;
    // Counts nested BeginUpdate calls; Rebuild runs when it returns to 0.
    int depth_ = 0;
};

TRadioGroup::TRadioGroup(QWidget *parent)
    : TControlOf<QGroupBox>(parent), items_(std::make_unique<GroupItems>(this)) {
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
}

TRadioGroup::~TRadioGroup() = default;

QStringList TRadioGroup::ItemList() const {
    return texts_;
}

void TRadioGroup::SetItemList(const QStringList &items) {
    texts_ = items;
    Rebuild();
}

void TRadioGroup::SetColumns(int columns) {
    columns_ = std::max(1, columns);
    Rebuild();
}

TRadioButton *TRadioGroup::Button(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
    return buttons_[index];
}

void TRadioGroup::Rebuild() {
    // Suppresses the buttons' OnClick while the new buttons are being checked, so a rebuild never
    // fires the group's OnClick.
    building_ = true;
    for (TRadioButton *b : buttons_) delete b;
    buttons_.clear();
    auto *grid = static_cast<QGridLayout *>(layout());
    const int n = texts_.size();
    // Items fill column by column: 5 items in 2 columns give 3 rows, so item 3 goes to row 0,
    // column 1.
    const int rows = (n + columns_ - 1) / columns_;
    for (int i = 0; i < n; ++i) {
        auto *b = new TRadioButton(this);
        b->setText(texts_[i]);
        grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        b->OnClick = [this, i](TObject *) {
            if (!building_) Choose(i, true);
        };
        buttons_.push_back(b);
    }
    // A chosen index past the new end becomes -1 (none).
    if (itemIndex_ >= n) itemIndex_ = -1;
    // A pending index waits until there are items and is clamped to the last one. A negative
    // pending index is ignored.
    if (pendingIndex_ >= 0 && n > 0) {
        itemIndex_ = std::min(pendingIndex_, n - 1);
        pendingIndex_ = -1;
    }
    if (itemIndex_ >= 0) buttons_[itemIndex_]->setChecked(true);
    building_ = false;
}

void TRadioGroup::SetItemIndex(int index) {
    const int n = static_cast<int>(buttons_.size());
    // With no buttons yet, the index is stored unclamped and applied by the next Rebuild.
    if (n == 0) {
        pendingIndex_ = index;
        return;
    }
    if (index < -1) index = -1;
    if (index >= n) index = n - 1;
    if (index == itemIndex_) return;
    // Clearing the choice updates the index without firing OnClick.
    if (index < 0) {
        if (itemIndex_ >= 0) buttons_[itemIndex_]->setChecked(false);
        itemIndex_ = -1;
        return;
    }
    buttons_[index]->setChecked(true);   // its OnClick chooses it and fires ours
}

void TRadioGroup::Choose(int index, bool fire) {
    // Returning on an unchanged index keeps OnClick to real changes.
    if (index == itemIndex_) return;
    itemIndex_ = index;
    if (fire) FireEvent(OnClick, this);
}

// ---- JPEG

namespace {

struct JpegError {
    // Must stay the first member: libjpeg holds only a pointer to it, and OnJpegError casts that
    // pointer back to the whole struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
    auto *err = reinterpret_cast<JpegError *>(info->err);
    // Jumps back to the setjmp in DecodeJpeg instead of letting libjpeg's default error handler
    // end the program.
    std::longjmp(err->jump, 1);
}

// Discards libjpeg's warning and trace messages.
void OnJpegMessage(j_common_ptr) {}

}  // namespace

QImage DecodeJpeg(const QByteArray &bytes) {
    // Fewer than 4 bytes give a null image without calling libjpeg.
    if (bytes.size() < 4) return {};
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    err.mgr.output_message = OnJpegMessage;
    QImage image;   // declared before the jump point, so a failure leaves it null and intact
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    // A picture for a window: refuse sizes that only a forged header would claim.
    if (info.image_width > 16384 || info.image_height > 16384) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    // Asks for 3-byte RGB pixels to match Format_RGB888; the components check below refuses any
    // other output.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB888);
    // A null image means the allocation failed.
    if (image.isNull() || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    while (info.output_scanline < info.output_height) {
        // Decodes one row at a time straight into the image's own scanline.
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

// ---- TImage

TImage::TImage(QWidget *parent) : TControlOf<QWidget>(parent) {}

void TImage::LoadFromFile(const QString &path) {
    // QFile also opens ":/" Qt resources.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw EConvertError(QStringLiteral("Cannot open file \"%1\"").arg(path));
    LoadFromBytes(f.readAll());
}

void TImage::LoadFromBytes(const QByteArray &jpeg) {
    QImage decoded = DecodeJpeg(jpeg);
    // The current picture stays when the bytes do not decode.
    if (decoded.isNull()) throw EConvertError(QStringLiteral("Invalid JPEG image"));
    image_ = std::move(decoded);
    update();
}

void TImage::Clear() {
    image_ = QImage();
    update();
}

void TImage::SetStretch(bool on) {
    stretch_ = on;
    update();
}

void TImage::SetPictureName(const QString &name) {
    pictureName_ = name;
    if (name.isEmpty())
        Clear();
    else
        Application->Dispatch([&] { LoadFromFile(name); });
}

void TImage::paintEvent(QPaintEvent *) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretching fills the whole control without keeping the aspect ratio; otherwise the picture
    // is drawn at its own size and clipped.
    if (stretch_)
        p.drawImage(rect(), image_);
    else
        p.drawImage(QPoint(0, 0), image_);
}

void TImage::mouseReleaseEvent(QMouseEvent *e) {
    QWidget::mouseReleaseEvent(e);
    FireEvent(OnClick, this);
}

// ---- TTimer

TTimer::TTimer(QObject *owner) : QObject(owner) {
    // Each tick goes through FireEvent, so an exception in OnTimer shows the box and the timer
    // keeps running.
    connect(&timer_, &QTimer::timeout, this, [this] { FireEvent(OnTimer, this); });
}

// Only a real change restarts the count: enabling a running timer, or giving it the interval it
// has, leaves its next tick where it was.
void TTimer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Update();
}

void TTimer::SetInterval(int ms) {
    // A negative interval becomes 0, which stops the timer: SetInterval(-5) stores 0, and Update
    // calls stop.
    ms = std::max(0, ms);
    if (ms == interval_) return;
    interval_ = ms;
    Update();
}

void TTimer::Update() {
    // As the VCL: interval 0 means stopped.
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}
