#include "controls/MyPageControl.h"

#include "shared/Messages.h"

#include <QEvent>
#include <QFontInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QToolButton>

#include <algorithm>

namespace {

const QString AddFailedText = QStringLiteral("PageContrl添加标签失败！");

// Left margin of the caption inside its tab.
constexpr int CaptionIndent = 5;
// Gap between the close button and the tab's right edge.
constexpr int ButtonGap = 3;

void SetCaptionColor(QAbstractButton *button, const QColor &color)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    button->setPalette(palette);
}

} // namespace

TMyPageControl::TMyPageControl(QWidget *AOwner)
    : QTabBar(AOwner), FActivePageColor(palette().color(QPalette::Light)),
      FDeActivePageColor(palette().color(QPalette::Button))
{
    // Tabs keep the width of their captions; a strip too narrow for all of
    // them scrolls instead of eliding captions.
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
    setDrawBase(false);
    setMovable(false);
    setTabsClosable(false);
    setSelectionBehaviorOnRemove(QTabBar::SelectRightTab);
    connect(this, &QTabBar::currentChanged, this, &TMyPageControl::OnCurrentChanged);
}

TMyPageControl::~TMyPageControl() = default;

bool TMyPageControl::IsValidName(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QChar first = name.front();
    if (!first.isLetter() && first != u'_')
        return false;
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != u'_')
            return false;
    }
    return true;
}

int TMyPageControl::AddPage(const QString &tsName, const QString &CapStr)
{
    // The main window finds a tab's window by this name, so it has to be a
    // usable, unique one; a refused name leaves neither tab nor button behind.
    if (!IsValidName(tsName) || PageIndex(tsName) >= 0) {
        MsgHint(AddFailedText);
        return -1;
    }

    m_adding = true;
    const int index = addTab(CapStr + CaptionPadding);
    setTabData(index, tsName);
    setTabToolTip(index, CapStr);
    setTabButton(index, QTabBar::RightSide, MakeCloseButton(tsName));
    m_adding = false;

    setCurrentIndex(index);
    // The first tab became current inside addTab, before it had a name.
    ShowActiveButton();
    AnnounceActivePage();
    return index;
}

void TMyPageControl::FreePage(int TabIndex)
{
    if (TabIndex < 0 || TabIndex >= count()) {
        MsgHint(QStringLiteral("PageContrl") + QString::number(TabIndex) + u'\n' +
                QStringLiteral("标签序号越界：共有 %1 个标签").arg(count()));
        return;
    }
    // The click of this very button may be what frees the tab, so the button
    // is only deleted once that click is over; until then it is hidden, deaf
    // and nameless, and no tab refers to it.
    if (QWidget *button = tabButton(TabIndex, QTabBar::RightSide)) {
        setTabButton(TabIndex, QTabBar::RightSide, nullptr);
        button->removeEventFilter(this);
        button->disconnect(this);
        button->hide();
        button->setObjectName(QString());
        button->deleteLater();
    }
    removeTab(TabIndex);
    ShowActiveButton();
}

int TMyPageControl::PageIndex(const QString &tsName) const
{
    if (tsName.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (PageName(i).compare(tsName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TMyPageControl::PageName(int index) const
{
    return tabData(index).toString();
}

QString TMyPageControl::PageCaption(int index) const
{
    return tabToolTip(index);
}

QString TMyPageControl::ActivePageName() const
{
    return PageName(currentIndex());
}

bool TMyPageControl::SetActivePage(const QString &tsName)
{
    const int index = PageIndex(tsName);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

QAbstractButton *TMyPageControl::CloseButton(int index) const
{
    return qobject_cast<QAbstractButton *>(tabButton(index, QTabBar::RightSide));
}

void TMyPageControl::setActivePageColor(const QColor &color)
{
    FActivePageColor = color;
    update();
}

void TMyPageControl::setDeActivePageColor(const QColor &color)
{
    FDeActivePageColor = color;
    update();
}

QColor TMyPageControl::ButtonRestColor()
{
    // The usual grey-text grey: styles' disabled-text greys are too pale on yellow.
    return QColor(0x80, 0x80, 0x80);
}

int TMyPageControl::ButtonSide() const
{
    return QFontInfo(font()).pixelSize() + 6;
}

QAbstractButton *TMyPageControl::MakeCloseButton(const QString &tsName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(ButtonPrefix + tsName);
    button->setText(QStringLiteral("×"));
    button->setToolTip(QStringLiteral("关闭"));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);

    StyleCloseButton(button);
    SetCaptionColor(button, ButtonRestColor());
    button->installEventFilter(this);

    // The button reports its own tab by name, so it stays right however the
    // tabs before it come and go.
    connect(button, &QToolButton::clicked, this,
            [this, button] { emit BtnClick(button->objectName().mid(ButtonPrefix.size())); });
    return button;
}

void TMyPageControl::StyleCloseButton(QAbstractButton *button) const
{
    QFont captionFont = font();
    captionFont.setBold(true);
    if (captionFont.pointSize() > 0)
        captionFont.setPointSize(captionFont.pointSize() + 6);
    else
        captionFont.setPixelSize(QFontInfo(font()).pixelSize() + 8);
    button->setFont(captionFont);
    button->setFixedSize(ButtonSide(), ButtonSide());
}

void TMyPageControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        for (int i = 0; i < count(); ++i) {
            if (QAbstractButton *button = CloseButton(i))
                StyleCloseButton(button);
        }
    }
    QTabBar::changeEvent(event);
}

bool TMyPageControl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        if (auto *button = qobject_cast<QAbstractButton *>(watched)) {
            SetCaptionColor(button, event->type() == QEvent::Enter ? ButtonHoverColor() : ButtonRestColor());
        }
    }
    return QTabBar::eventFilter(watched, event);
}

void TMyPageControl::ShowActiveButton()
{
    const int active = currentIndex();
    for (int i = 0; i < count(); ++i) {
        if (QWidget *button = tabButton(i, QTabBar::RightSide))
            button->setVisible(i == active);
    }
}

void TMyPageControl::AnnounceActivePage()
{
    const QString name = ActivePageName();
    if (name == m_announcedName)
        return;
    m_announcedName = name;
    emit ActivePageChanged(name);
}

void TMyPageControl::OnCurrentChanged()
{
    ShowActiveButton();
    if (!m_adding)
        AnnounceActivePage();
}

QSize TMyPageControl::tabSizeHint(int index) const
{
    const QFontMetrics metrics = fontMetrics();
    const QString text = tabText(index);
    // The padded caption normally leaves room for the button; a wide button
    // font still must not cover the caption.
    const int padded = CaptionIndent + metrics.horizontalAdvance(text) + ButtonGap;
    const int needed =
        CaptionIndent + metrics.horizontalAdvance(text.trimmed()) + 6 + ButtonSide() + ButtonGap;
    const int height = std::max(metrics.height() + 10, ButtonSide() + 6);
    return {std::max(padded, needed), height};
}

void TMyPageControl::DrawTab(QPainter &painter, int TabIndex, bool active) const
{
    QRect rect = tabRect(TabIndex);
    // Inactive tabs sit a little lower, so the active one stands out even
    // where both colours are alike.
    if (!active)
        rect.setTop(rect.top() + 2);

    painter.fillRect(rect.adjusted(0, 0, -1, 0), active ? FActivePageColor : FDeActivePageColor);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.drawLine(rect.topLeft(), QPoint(rect.right() - 1, rect.top()));
    painter.drawLine(QPoint(rect.right() - 1, rect.top()), QPoint(rect.right() - 1, rect.bottom()));
    // Inactive tabs sit on the base line; the active one opens onto the window below.
    if (!active)
        painter.drawLine(rect.bottomLeft(), QPoint(rect.right() - 1, rect.bottom()));

    painter.setPen(palette().color(QPalette::WindowText));
    const QRect textRect = rect.adjusted(CaptionIndent, 0, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tabText(TabIndex));
}

void TMyPageControl::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));

    // Base line along the bottom; the tabs draw their own part of it.
    const int bottom = count() > 0 ? tabRect(0).bottom() : height() - 1;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, bottom, width() - 1, bottom);

    // Keep the tabs out from under the scroll arrows.
    QRegion clip(rect());
    for (const QToolButton *arrow : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (arrow->arrowType() != Qt::NoArrow && arrow->isVisible())
            clip -= arrow->geometry();
    }
    painter.setClipRegion(clip);

    const int active = currentIndex();
    for (int i = 0; i < count(); ++i) {
        if (i != active)
            DrawTab(painter, i, false);
    }
    if (active >= 0)
        DrawTab(painter, active, true);
}
