// Panel, radio group, image and timer.
#pragma once

#include "VclCore.h"

#include <QByteArray>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QTimer>

#include <memory>
#include <vector>

class TRadioButton;

// A plain container with an optional caption drawn in its middle (Qt "frameShape" gives its
// bevel in a .ui).
class TPanel : public TControlOf<QFrame> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TPanel(QWidget *parent = nullptr);
    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString caption_;
};

// A group of radio buttons made from Items, laid out in Columns.
// ItemIndex rules: below -1 gives -1 (none), past the last item gives the last item; an index
// set while there are no items yet (a .ui sets it before them) applies when they arrive.
// OnClick fires when the chosen item changes, by the operator or by SetItemIndex.
// In a .ui: dynamic "Items" (string list), "ItemIndex" and "Columns"; the caption is "title".
class TRadioGroup : public TControlOf<QGroupBox> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QStringList Items READ ItemList WRITE SetItemList)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
public:
    explicit TRadioGroup(QWidget *parent = nullptr);
    ~TRadioGroup() override;

    QString Caption() const { return title(); }
    void SetCaption(const QString &caption) { setTitle(caption); }
    TStrings *Items() { return items_.get(); }
    QStringList ItemList() const;
    void SetItemList(const QStringList &items);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    TRadioButton *Button(int index) const;   // the button of an item, for enabling one alone

    TNotifyEvent OnClick;

private:
    class GroupItems;
    friend class GroupItems;
    void Rebuild();
    void Choose(int index, bool fire);
    std::unique_ptr<TStrings> items_;
    QStringList texts_;
    std::vector<TRadioButton *> buttons_;
    int itemIndex_ = -1;
    int pendingIndex_ = -1;   // an index given before the items, as a .ui gives it
    int columns_ = 1;
    bool building_ = false;
};

// A JPEG picture decoded with libjpeg, drawn stretched to the control (Stretch true) or at its
// own size in the top left corner. In a .ui: <property name="Picture" stdset="0"><string>
// :/logo.jpg</string></property> loads a file or a Qt resource when the layout is set up.
// Loading raises EConvertError("Invalid JPEG image") for bytes that are not a JPEG.
class TImage : public TControlOf<QWidget> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString Picture READ PictureName WRITE SetPictureName)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
public:
    explicit TImage(QWidget *parent = nullptr);
    void LoadFromFile(const QString &path);   // a path or a ":/resource"
    void LoadFromBytes(const QByteArray &jpeg);
    void Clear();
    const QImage &Picture() const { return image_; }
    bool Empty() const { return image_.isNull(); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    QString PictureName() const { return pictureName_; }
    void SetPictureName(const QString &name);

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QImage image_;
    QString pictureName_;
    bool stretch_ = true;
};

// Decodes a JPEG with libjpeg; a null image when the bytes are not a JPEG.
QImage DecodeJpeg(const QByteArray &bytes);

// A timer. Unlike a VCL timer dropped on a form, one made in code starts disabled:
// SetInterval first, then SetEnabled(true). Changing the interval of a running timer restarts
// it. Each tick runs OnTimer through Application->Dispatch, so a raised error shows the box while
// the other timers keep ticking.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject *owner = nullptr);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    // Milliseconds to the next tick; -1 while stopped.
    int RemainingTime() const { return timer_.remainingTime(); }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    TNotifyEvent OnTimer;

private:
    void Update();
    QTimer timer_;
    bool enabled_ = false;
    int interval_ = 1000;
    int tag_ = 0;
};
