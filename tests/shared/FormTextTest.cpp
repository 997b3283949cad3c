#include "shared/FormText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

// A settings-like form: edits directly on the form and inside a group box,
// next to widgets whose text is a caption and must stay as it is.
class FormTextTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void trimTouchesOnlyInputTexts();
    void clearEmptiesInputsAndDropsComboChoices();
    void readOnlyWhereverThePropertyExists();
    void noFormIsNoCrash();

private:
    QWidget *m_form = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_ip = nullptr;
    QComboBox *m_editableCombo = nullptr;
    QComboBox *m_listCombo = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    QSpinBox *m_port = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_button = nullptr;
};

void FormTextTest::init()
{
    m_form = new QWidget;
    auto *layout = new QVBoxLayout(m_form);
    m_label = new QLabel(QStringLiteral(" 服务器地址： "), m_form);
    m_name = new QLineEdit(QStringLiteral("  张三\t"), m_form);
    auto *group = new QGroupBox(QStringLiteral(" 连接 "), m_form);
    auto *groupLayout = new QVBoxLayout(group);
    m_ip = new QLineEdit(QStringLiteral("\r\n192.168.0.1 "), group);
    m_editableCombo = new QComboBox(group);
    m_editableCombo->setEditable(true);
    m_editableCombo->addItems({QStringLiteral("个"), QStringLiteral("件")});
    m_editableCombo->setEditText(QStringLiteral(" 箱 "));
    m_listCombo = new QComboBox(group);
    m_listCombo->addItems({QStringLiteral(" 甲 "), QStringLiteral("乙")});
    m_remark = new QPlainTextEdit(QStringLiteral("\n 备注 一 \n\n"), group);
    m_port = new QSpinBox(group);
    m_port->setRange(0, 65535);
    m_port->setValue(1687);
    m_button = new QPushButton(QStringLiteral(" 确定 "), m_form);
    groupLayout->addWidget(m_ip);
    groupLayout->addWidget(m_editableCombo);
    groupLayout->addWidget(m_listCombo);
    groupLayout->addWidget(m_remark);
    groupLayout->addWidget(m_port);
    layout->addWidget(m_label);
    layout->addWidget(m_name);
    layout->addWidget(group);
    layout->addWidget(m_button);
}

void FormTextTest::cleanup()
{
    delete m_form;
    m_form = nullptr;
}

void FormTextTest::trimTouchesOnlyInputTexts()
{
    TrimFormText(m_form);
    QCOMPARE(m_name->text(), QStringLiteral("张三"));
    QCOMPARE(m_ip->text(), QStringLiteral("192.168.0.1"));
    QCOMPARE(m_editableCombo->currentText(), QStringLiteral("箱"));
    QCOMPARE(m_remark->toPlainText(), QStringLiteral("备注 一"));
    QCOMPARE(m_listCombo->currentText(), QStringLiteral(" 甲 ")); // an item, not typed text
    QCOMPARE(m_port->value(), 1687);
    QCOMPARE(m_label->text(), QStringLiteral(" 服务器地址： "));
    QCOMPARE(m_button->text(), QStringLiteral(" 确定 "));
}

void FormTextTest::clearEmptiesInputsAndDropsComboChoices()
{
    ClearFormText(m_form);
    QCOMPARE(m_name->text(), QString());
    QCOMPARE(m_ip->text(), QString());
    QCOMPARE(m_editableCombo->currentText(), QString());
    QCOMPARE(m_editableCombo->count(), 2);
    QCOMPARE(m_listCombo->currentIndex(), -1);
    QCOMPARE(m_listCombo->count(), 2);
    QCOMPARE(m_remark->toPlainText(), QString());
    QCOMPARE(m_port->value(), 1687);
    QCOMPARE(m_port->text(), QStringLiteral("1687"));
    QCOMPARE(m_label->text(), QStringLiteral(" 服务器地址： "));
    QCOMPARE(m_button->text(), QStringLiteral(" 确定 "));
}

void FormTextTest::readOnlyWhereverThePropertyExists()
{
    SetFormReadOnly(m_form);
    QVERIFY(m_name->isReadOnly());
    QVERIFY(m_ip->isReadOnly());
    QVERIFY(m_remark->isReadOnly());
    QVERIFY(m_port->isReadOnly());
    QVERIFY(m_button->isEnabled());

    // Read-only edits refuse typing.
    QTest::keyClicks(m_name, QStringLiteral("x"));
    QCOMPARE(m_name->text(), QStringLiteral("  张三\t"));
}

void FormTextTest::noFormIsNoCrash()
{
    TrimFormText(nullptr);
    ClearFormText(nullptr);
    SetFormReadOnly(nullptr);
}

QTEST_MAIN(FormTextTest)
#include "FormTextTest.moc"
