#pragma once

#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QUndoStack;

// One object of the template: band index and object index within the band.
struct DesignerObjectRef {
    int band = -1;
    int object = -1;
    bool isValid() const { return band >= 0 && object >= 0; }
    auto operator<=>(const DesignerObjectRef &) const = default;
};

enum class DesignerAlignment { Left, Right, Top, Bottom, HCenter, VCenter, SameWidth, SameHeight };

// The template being designed, without widgets: the template, the selection, the undo
// stack and the file. Every change goes through here as one undoable step, so windows
// and tests drive the same code. Lengths are the template's 0.1 mm.
class DesignerDocument : public QObject {
    Q_OBJECT

public:
    // MIME type of copied objects and of fields dragged from the data tree.
    static QString objectsMimeType() { return QStringLiteral("application/x-pellomar-report-objects"); }

    explicit DesignerDocument(QObject *parent = nullptr);
    ~DesignerDocument() override;

    // Loads the file; on failure nothing changes and *error tells why.
    bool load(const QString &fileName, QString *error);
    // Starts over on `report` without a file (tests, new documents of the host).
    void setReport(const ReportTemplate &report, const QString &fileName = {});
    // Writes the file atomically. A template equal to the file's content is not rewritten,
    // so the bytes stay identical.
    bool save(QString *error);

    QString fileName() const { return m_fileName; }
    const ReportTemplate &report() const { return m_report; }
    QUndoStack *undoStack() const { return m_undo; }
    bool isModified() const;
    // The file was written at least once since loading.
    bool wasSaved() const { return m_saved; }

    // ---- selection ----
    const QList<DesignerObjectRef> &selection() const { return m_selection; }
    void setSelection(const QList<DesignerObjectRef> &selection);
    void selectAll();
    // The band new objects and pastes go to; -1 when the template has no band.
    int currentBand() const { return m_currentBand; }
    void setCurrentBand(int band);
    const ReportObject *object(const DesignerObjectRef &ref) const;

    // ---- grid ----
    int gridSize() const { return m_gridSize; }
    void setGridSize(int size);
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }
    int snapped(int value) const;

    // ---- objects (each call is one undo step) ----
    // A new object of `kind` with the template's default look at `position` in `band`.
    DesignerObjectRef insertObject(int band, ReportObjectKind kind, QPoint position = {});
    DesignerObjectRef insertObject(int band, const ReportObject &object, const QString &undoText);
    // A picture from image file bytes (PNG and JPEG kept, other formats stored as PNG).
    DesignerObjectRef insertPicture(int band, const QByteArray &imageBytes, QPoint position, QString *error);
    // Image file bytes as a template stores them; empty and *error when not an image.
    static QByteArray storablePicture(const QByteArray &imageBytes, QSize *pixels, QString *error);
    // A text bound to a dataset field; on a column header band its caption comes with it,
    // the bound text then going to the data band under the header.
    DesignerObjectRef insertField(int band, QPoint position, const QString &dataset, const QString &field);
    // A text calling a host function.
    DesignerObjectRef insertFunction(int band, QPoint position, const QString &name);

    void moveSelection(int dx, int dy);
    void resizeSelection(int dw, int dh);
    // Arrow keys: plain moves 1 mm, Ctrl 0.1 mm; with Shift the size changes instead.
    bool nudge(int key, Qt::KeyboardModifiers modifiers);
    // Places objects after a mouse move or resize; an object may change band.
    struct Placement {
        DesignerObjectRef ref;
        int band = -1;
        QRect geometry;
    };
    void place(const QList<Placement> &placements, const QString &undoText);
    void align(DesignerAlignment alignment);
    void bringToFront();
    void sendToBack();
    void deleteSelection();
    void setText(const DesignerObjectRef &ref, const QString &text);
    // Applies `change` to every selected object.
    void changeSelectedObjects(const QString &undoText, const std::function<void(ReportObject &)> &change);

    // ---- clipboard ----
    QByteArray copiedSelection() const;
    void copy() const;
    void cut();
    // Pastes into `band` (the current band when -1); false when nothing fits.
    bool paste(int band = -1);
    bool paste(const QByteArray &copied, int band);
    bool canPaste() const;

    // ---- bands ----
    static QString bandKindText(ReportBandType type);
    // "主数据：单据头 (主表)"
    static QString bandCaption(const ReportBand &band);
    bool canAddBand(ReportBandType type) const;
    int addBand(ReportBandType type);
    void removeBand(int band);
    // -1 up, +1 down; title, page header, summary and page footer keep their places.
    bool canMoveBand(int band, int direction) const;
    bool moveBand(int band, int direction);
    void setBandHeight(int band, int height);
    void changeBand(int band, const QString &undoText, const std::function<void(ReportBand &)> &change);

    // ---- page ----
    // Page settings the engine would refuse (margins wider than the sheet ...) are not
    // taken: false, and notice() tells why.
    bool changeReport(const QString &undoText, const std::function<void(ReportTemplate &)> &change);
    // Why the template could not be written and read back as it is; empty when it can.
    static QString pageProblem(const ReportPage &page);

signals:
    // The template changed (edit, undo, redo, load).
    void changed();
    void selectionChanged();
    void modifiedChanged(bool modified);
    // A change was refused; the text says why, for the operator.
    void notice(const QString &text);

private:
    class Command;
    friend class Command;
    void apply(const ReportTemplate &after, const QList<DesignerObjectRef> &selectionAfter, int bandAfter,
               const QString &undoText);
    void restore(const ReportTemplate &report, const QList<DesignerObjectRef> &selection, int band);
    QString uniqueName(const ReportTemplate &report, const QString &stem) const;
    ReportObject defaultObject(ReportObjectKind kind) const;
    QList<DesignerObjectRef> validSelection(const ReportTemplate &report,
                                            QList<DesignerObjectRef> selection) const;

    ReportTemplate m_report;
    ReportTemplate m_onDisk; // the file's content as last read or written
    QString m_fileName;
    QUndoStack *m_undo;
    QList<DesignerObjectRef> m_selection;
    int m_currentBand = -1;
    int m_gridSize = 25;
    bool m_snap = true;
    bool m_saved = false;
};
