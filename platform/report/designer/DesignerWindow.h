#pragma once

#include <QHash>
#include <QMainWindow>

class DesignerDataTree;
class DesignerDocument;
class DesignerPropertyPanel;
class DesignerScene;
class DesignerView;
class QComboBox;
class QLabel;
class ReportDataSources;

// The designer window over one template file: menus and tool bars, the drawing surface
// with rulers, the data tree on the left and the properties on the right. It edits and
// saves the one file; it makes no new report and shows no preview.
class DesignerWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit DesignerWindow(const ReportDataSources &sources, QWidget *parent = nullptr);
    ~DesignerWindow() override;

    bool open(const QString &fileName, QString *error);
    // Saves; a failure is shown to the operator. True when the file holds the template.
    bool save();

    DesignerDocument *document() const { return m_document; }
    DesignerScene *scene() const { return m_scene; }
    DesignerView *view() const { return m_view; }
    DesignerPropertyPanel *propertyPanel() const { return m_panel; }
    DesignerDataTree *dataTree() const { return m_tree; }
    // Actions by object name ("actSave", "actAlignLeft" ...).
    QAction *action(const QString &name) const;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *addAction(QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut,
                       const std::function<void()> &slot, const QString &tip = {});
    void buildMenus();
    void updateActions();
    void updateTitle();
    void insertObject(int kind);
    void insertPicture();
    void replacePicture();
    void removeBand();
    void askGridSize();
    bool readImageFile(QByteArray *bytes);

    DesignerDocument *m_document;
    DesignerScene *m_scene;
    DesignerView *m_view;
    DesignerPropertyPanel *m_panel;
    DesignerDataTree *m_tree;
    QComboBox *m_zoomBox;
    QLabel *m_positionLabel;
    QHash<QString, QAction *> m_actions;
    QHash<int, QAction *> m_addBandActions;
};
