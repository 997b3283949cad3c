#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The one-line input dialog: a fixed layout 300 pixels wide whose height follows
// the (word-wrapped) prompt. Children carry object names "prompt", "edit", "ok"
// and "cancel" so that tests can find them.
class InputTextDialog : public QDialog {
    Q_OBJECT
public:
    // passwordChar QChar() = plain echo; maxLength 0 = unlimited.
    InputTextDialog(const QString &prompt, const QString &text, QChar passwordChar, int maxLength,
                    QWidget *parent = nullptr);

    QString text() const;

    QLabel *promptLabel() const { return m_label; }
    QLineEdit *edit() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    static constexpr int ClientWidth = 300;
    static constexpr int Margin = 20;
    static constexpr int ContentWidth = 260;
    static constexpr int ButtonWidth = 80;
    static constexpr int ButtonHeight = 30;

private:
    void layOut();

    QLabel *m_label;
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
