#include "platform/ui/ChineseUi.h"

#include <QApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QProxyStyle>
#include <QTranslator>

namespace {

// Qt's texts a user meets in this program, for machines without Qt's catalogues.
const QHash<QString, QString> &fallbackTable()
{
    static const QHash<QString, QString> table = [] {
        const char *const rows[][3] = {
            {"QPlatformTheme", "OK", "确定"},
            {"QPlatformTheme", "Cancel", "取消"},
            {"QPlatformTheme", "&Yes", "是(&Y)"},
            {"QPlatformTheme", "&No", "否(&N)"},
            {"QPlatformTheme", "Yes to &All", "全部是(&A)"},
            {"QPlatformTheme", "N&o to All", "全部否(&O)"},
            {"QPlatformTheme", "Save", "保存"},
            {"QPlatformTheme", "Open", "打开"},
            {"QPlatformTheme", "Close", "关闭"},
            {"QPlatformTheme", "Apply", "应用"},
            {"QPlatformTheme", "Help", "帮助"},
            {"QPlatformTheme", "Discard", "放弃"},
            {"QPlatformTheme", "Abort", "中止"},
            {"QPlatformTheme", "Retry", "重试"},
            {"QPlatformTheme", "Ignore", "忽略"},
            {"QMessageBox", "Show Details...", "显示细节..."},
            {"QMessageBox", "Hide Details...", "隐藏细节..."},
            {"QLineEdit", "&Undo", "撤消(&U)"},
            {"QLineEdit", "&Redo", "重做(&R)"},
            {"QLineEdit", "Cu&t", "剪切(&T)"},
            {"QLineEdit", "&Copy", "复制(&C)"},
            {"QLineEdit", "&Paste", "粘贴(&P)"},
            {"QLineEdit", "Delete", "删除"},
            {"QLineEdit", "Select All", "全选"},
            {"QWidgetTextControl", "&Undo", "撤消(&U)"},
            {"QWidgetTextControl", "&Redo", "重做(&R)"},
            {"QWidgetTextControl", "Cu&t", "剪切(&T)"},
            {"QWidgetTextControl", "&Copy", "复制(&C)"},
            {"QWidgetTextControl", "&Paste", "粘贴(&P)"},
            {"QWidgetTextControl", "Delete", "删除"},
            {"QWidgetTextControl", "Select All", "全选"},
            {"QAbstractSpinBox", "&Select All", "全选(&S)"},
            {"QAbstractSpinBox", "&Step up", "增加(&S)"},
            {"QAbstractSpinBox", "Step &down", "减少(&D)"},
            {"QMdiSubWindow", "&Restore", "恢复(&R)"},
            {"QMdiSubWindow", "&Move", "移动(&M)"},
            {"QMdiSubWindow", "&Size", "大小(&S)"},
            {"QMdiSubWindow", "Mi&nimize", "最小化(&N)"},
            {"QMdiSubWindow", "Ma&ximize", "最大化(&X)"},
            {"QMdiSubWindow", "Stay on &Top", "置顶(&T)"},
            {"QMdiSubWindow", "&Close", "关闭(&C)"},
            {"QMdiSubWindow", "Close", "关闭"},
            {"QMdiSubWindow", "Minimize", "最小化"},
            {"QMdiSubWindow", "Restore Down", "向下恢复"},
            {"QFileDialog", "Look in:", "查找范围："},
            {"QFileDialog", "File &name:", "文件名称(&N)："},
            {"QFileDialog", "Files of type:", "文件类型："},
            {"QFileDialog", "&Open", "打开(&O)"},
            {"QFileDialog", "&Save", "保存(&S)"},
            {"QFileDialog", "Back", "后退"},
            {"QFileDialog", "Forward", "前进"},
            {"QFileDialog", "Parent Directory", "父目录"},
            {"QFileDialog", "Create New Folder", "创建新文件夹"},
            {"QFileDialog", "List View", "列表视图"},
            {"QFileDialog", "Detail View", "详情视图"},
            {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
             "%1 已存在。\n您想要替换它吗？"},
            {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
             "%1\n文件未找到。\n请检查指定的文件名是否正确。"},
            {"QPrintDialog", "Print", "打印"},
            {"QPrintDialog", "&Print", "打印(&P)"},
        };
        QHash<QString, QString> t;
        for (const auto &row : rows)
            t.insert(QLatin1String(row[0]) + QChar(0) + QLatin1String(row[1]), QString::fromUtf8(row[2]));
        return t;
    }();
    return table;
}

class FallbackTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return ChineseUi::FallbackText(context, sourceText);
    }
};

// Password edits show "*" like every other Chinese desktop program.
class PasswordStarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

namespace ChineseUi {

QString FallbackText(const char *context, const char *source)
{
    if (!context || !source)
        return QString();
    return fallbackTable().value(QLatin1String(context) + QChar(0) + QString::fromUtf8(source));
}

bool InstallTranslations(QCoreApplication &app, const QString &dir)
{
    const QString folder = dir.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : dir;
    // The fallback goes in first: translators installed later are asked first,
    // so Qt's catalogues win wherever they have a text.
    auto *fallback = new FallbackTranslator(&app);
    QCoreApplication::installTranslator(fallback);
    // qt_zh_CN pulls in the catalogues of every module; qtbase alone is enough for ours.
    for (const char *catalogue : {"qt_zh_CN", "qtbase_zh_CN"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QLatin1String(catalogue), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

bool Install(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication::setStyle(new PasswordStarStyle);
    return InstallTranslations(app);
}

void SetPasswordChar(QLineEdit *edit, QChar c)
{
    edit->setEchoMode(QLineEdit::Password);
    // A style sheet on the edit itself: the program-wide style may not be ours (tests).
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1 }").arg(c.unicode()));
}

} // namespace ChineseUi
