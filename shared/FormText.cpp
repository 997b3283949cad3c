#include "shared/FormText.h"

#include "shared/Text.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>

namespace {

// Line edits that stand for themselves; those of combo and spin boxes belong
// to their owner.
bool isOwnLineEdit(const QLineEdit *edit)
{
    const QObject *parent = edit->parent();
    return !qobject_cast<const QComboBox *>(parent) && !qobject_cast<const QAbstractSpinBox *>(parent);
}

template <typename Visit> void forEachTextWidget(QWidget *form, Visit visit)
{
    if (!form)
        return;
    const QList<QWidget *> widgets = form->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            if (isOwnLineEdit(edit))
                visit(edit);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            visit(combo);
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            visit(plain);
        }
    }
}

struct Trimmer {
    void operator()(QLineEdit *edit) const
    {
        const QString trimmed = TrimText(edit->text());
        if (trimmed != edit->text())
            edit->setText(trimmed);
    }
    void operator()(QComboBox *combo) const
    {
        if (!combo->isEditable())
            return;
        const QString trimmed = TrimText(combo->currentText());
        if (trimmed != combo->currentText())
            combo->setEditText(trimmed);
    }
    void operator()(QPlainTextEdit *edit) const
    {
        const QString text = edit->toPlainText();
        const QString trimmed = TrimText(text);
        if (trimmed != text)
            edit->setPlainText(trimmed);
    }
};

struct Clearer {
    void operator()(QLineEdit *edit) const { edit->clear(); }
    void operator()(QComboBox *combo) const
    {
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->clearEditText();
    }
    void operator()(QPlainTextEdit *edit) const { edit->clear(); }
};

} // namespace

void TrimFormText(QWidget *form)
{
    forEachTextWidget(form, Trimmer());
}

void ClearFormText(QWidget *form)
{
    forEachTextWidget(form, Clearer());
}

void SetFormReadOnly(QWidget *form)
{
    if (!form)
        return;
    const QList<QWidget *> widgets = form->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QMetaObject *meta = widget->metaObject();
        const int index = meta->indexOfProperty("readOnly");
        if (index >= 0 && meta->property(index).isWritable())
            widget->setProperty("readOnly", true);
    }
}
