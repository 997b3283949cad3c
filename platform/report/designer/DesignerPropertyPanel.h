#pragma once

#include "platform/report/designer/DesignerDocument.h"

#include <QToolButton>
#include <QWidget>

#include <functional>

class QFormLayout;
class QGroupBox;
class QLabel;
class ReportDataSources;

// A colour swatch; clicking opens the colour dialog, the arrow offers "no colour" where
// that is allowed.
class DesignerColorButton : public QToolButton {
    Q_OBJECT

public:
    DesignerColorButton(bool allowNone, QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &color); // shows it, no signal
    // As if the operator picked `color` (invalid = none).
    void choose(const QColor &color);

signals:
    void colorChosen(const QColor &color);

private:
    QColor m_color;
};

// Properties of the selection: the selected objects, the current band, the page.
// Every edit is one undoable change of the document. Editors carry object names
// ("objX", "bandHeight", "pagePaper" ...) so tests can reach them.
class DesignerPropertyPanel : public QWidget {
    Q_OBJECT

public:
    DesignerPropertyPanel(DesignerDocument *document, const ReportDataSources &sources,
                          QWidget *parent = nullptr);

    // Reads the document into the editors.
    void refresh();

signals:
    // The picture button: the window asks for a file.
    void replacePictureRequested();

private:
    using ObjectTest = std::function<bool(const ReportObject &)>;
    using ObjectGet = std::function<QVariant(const ReportObject &)>;
    using ObjectSet = std::function<void(ReportObject &, const QVariant &)>;
    using BandGet = std::function<QVariant(const ReportBand &)>;
    using BandSet = std::function<void(ReportBand &, const QVariant &)>;
    using PageGet = std::function<QVariant(const ReportTemplate &)>;
    using PageSet = std::function<void(ReportTemplate &, const QVariant &)>;

    enum class EditorKind { Text, Length, Real, Check, Choice, EditableChoice, Color, ColorOrNone };
    struct Choice {
        QString text;
        QVariant value;
    };
    // One editor: how it shows a value and how an edit becomes a value.
    QWidget *makeEditor(EditorKind kind, const QString &name, const QList<Choice> &choices,
                        std::function<void(const QVariant &)> edited, double minimum = 0, double maximum = 0);
    void showValue(QWidget *editor, EditorKind kind, const QVariant &value);

    void addObjectRow(const QString &label, const QString &name, EditorKind kind, ObjectGet get,
                      ObjectSet set, ObjectTest applies = {}, const QList<Choice> &choices = {},
                      double minimum = 0, double maximum = 0);
    void addBandRow(const QString &label, const QString &name, EditorKind kind, BandGet get, BandSet set,
                    std::function<bool(const ReportBand &)> applies = {}, const QList<Choice> &choices = {},
                    double minimum = 0, double maximum = 0);
    void addPageRow(const QString &label, const QString &name, EditorKind kind, PageGet get, PageSet set,
                    const QList<Choice> &choices = {}, double minimum = 0, double maximum = 0);

    struct ObjectRow {
        QWidget *editor;
        EditorKind kind;
        ObjectGet get;
        ObjectTest applies;
    };
    struct BandRow {
        QWidget *editor;
        EditorKind kind;
        BandGet get;
        std::function<bool(const ReportBand &)> applies;
    };
    struct PageRow {
        QWidget *editor;
        EditorKind kind;
        PageGet get;
    };

    DesignerDocument *m_document;
    QGroupBox *m_objectBox;
    QGroupBox *m_bandBox;
    QGroupBox *m_pageBox;
    QFormLayout *m_objectForm;
    QFormLayout *m_bandForm;
    QFormLayout *m_pageForm;
    QLabel *m_objectTitle;
    QLabel *m_bandTitle;
    QToolButton *m_pictureButton;
    QList<ObjectRow> m_objectRows;
    QList<BandRow> m_bandRows;
    QList<PageRow> m_pageRows;
    bool m_updating = false;
};
