#pragma once

#include <QColor>
#include <QString>
#include <QTabBar>

class QAbstractButton;

// The main window's strip of tabs, one per open child window. Tabs are created
// and freed by name; the strip knows nothing of the windows behind them. Each
// tab carries a close button ("×", object name "btn" + tab name) that is shown
// on the active tab only; clicking it emits BtnClick with the tab's name.
//
// The close buttons are the tab bar's own tab buttons, so they move with their
// tabs whenever a tab is freed.
class TMyPageControl : public QTabBar {
    Q_OBJECT
    Q_PROPERTY(QColor ActivePageColor READ ActivePageColor WRITE setActivePageColor)
    Q_PROPERTY(QColor DeActivePageColor READ DeActivePageColor WRITE setDeActivePageColor)

public:
    // Blanks appended to every caption: room for the close button.
    static inline const QString CaptionPadding = QStringLiteral("        ");
    // Prefix of a close button's object name; the rest is the tab name.
    static inline const QString ButtonPrefix = QStringLiteral("btn");

    explicit TMyPageControl(QWidget *AOwner = nullptr);
    ~TMyPageControl() override;

    // Appends a tab named tsName with caption CapStr and makes it active.
    // tsName must be an identifier (letters, digits, "_", not starting with a
    // digit) not yet used by another tab, compared without regard to case.
    // Otherwise hints "PageContrl添加标签失败！", adds nothing and returns -1.
    // Returns the new tab's index.
    int AddPage(const QString &tsName, const QString &CapStr);
    // Frees tab TabIndex and its close button. An index without a tab hints
    // "PageContrl" + index + line break + reason and changes nothing.
    void FreePage(int TabIndex);

    // Index of the tab named tsName (case ignored), -1 when there is none.
    int PageIndex(const QString &tsName) const;
    // Name of tab `index`, empty when there is no such tab.
    QString PageName(int index) const;
    // Caption as given to AddPage, without the padding (the tab's tooltip).
    QString PageCaption(int index) const;
    // Name of the active tab, empty when there are no tabs.
    QString ActivePageName() const;
    // Makes the tab named tsName active; false when there is none.
    bool SetActivePage(const QString &tsName);
    // Close button of tab `index`, nullptr when there is no such tab.
    QAbstractButton *CloseButton(int index) const;

    QColor ActivePageColor() const { return FActivePageColor; }
    void setActivePageColor(const QColor &color);
    QColor DeActivePageColor() const { return FDeActivePageColor; }
    void setDeActivePageColor(const QColor &color);

    // Caption colours of the close buttons: at rest and under the mouse.
    static QColor ButtonRestColor();
    static QColor ButtonHoverColor() { return QColor(Qt::red); }

signals:
    // The close button of the tab named tsName was clicked.
    void BtnClick(const QString &tsName);
    // Another tab became active; tsName is empty once the last tab is gone.
    void ActivePageChanged(const QString &tsName);

public:
    // The strip keeps the height of one tab also while it has none.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool IsValidName(const QString &name);
    QAbstractButton *MakeCloseButton(const QString &tsName);
    void StyleCloseButton(QAbstractButton *button) const;
    int ButtonSide() const;
    int TabHeight() const;
    void DrawTab(QPainter &painter, int TabIndex, bool active) const;
    void ShowActiveButton();
    void AnnounceActivePage();
    void OnCurrentChanged();

    QColor FActivePageColor;
    QColor FDeActivePageColor;
    // Set while a tab is half made, so its activation is announced once it has a name.
    bool m_adding = false;
    // Last name sent with ActivePageChanged: freeing a tab before the active
    // one renumbers it without making another tab active.
    QString m_announcedName;
};
