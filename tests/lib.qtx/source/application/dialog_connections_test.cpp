#include "lib.qtx/source/application/dialog_connections.h"

#include <gtest/gtest.h>

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>

namespace {

class TPresetReceiver : public QObject
{
    Q_OBJECT

public:
    int changes = 0;
    int other = 0;

public slots:
    void _ChangedPreset() { ++changes; }
    void _Other() { ++other; }
};

// A widget of the program's own kinds, by its signals.
class TOwnRange : public QObject
{
    Q_OBJECT

signals:
    void signalMinValueChanged(int value);
    void signalMaxValueChanged(int value);
    void signalNewValue(double value);
};

TEST(DialogConnections, EveryEditMarksThePreset)
{
    TPresetReceiver receiver;
    QLineEdit edit;
    ASSERT_TRUE(ConnectLineEditChange(&edit, &receiver));
    edit.setText(QStringLiteral("x"));
    EXPECT_EQ(receiver.changes, 1);

    QComboBox combo;
    combo.addItems({"a", "b"});
    ASSERT_TRUE(ConnectComboBoxChange(&combo, &receiver, "_Other()"));
    combo.setCurrentIndex(1);
    EXPECT_EQ(receiver.other, 1) << "the caller's slot";

    QListWidget list;
    ASSERT_TRUE(ConnectListWidgetChange(&list, &receiver));
    list.addItem(QStringLiteral("row"));
    list.item(0)->setText(QStringLiteral("changed"));
    delete list.takeItem(0);
    EXPECT_EQ(receiver.changes, 4) << "inserted, changed, removed";

    QButtonGroup group;
    QCheckBox first;
    QCheckBox second;
    group.addButton(&first);
    group.addButton(&second);
    ASSERT_TRUE(ConnectButtonGroupChange(&group, &receiver));
    second.click();
    EXPECT_EQ(receiver.changes, 5);

    TOwnRange range;
    ASSERT_TRUE(ConnectRangeChange(&range, &receiver));
    emit range.signalMinValueChanged(1);
    emit range.signalMaxValueChanged(2);
    EXPECT_EQ(receiver.changes, 7);
    ASSERT_TRUE(ConnectSpinBoxChange(&range, &receiver, "_Other()"));
    emit range.signalNewValue(1.0);
    EXPECT_EQ(receiver.other, 2);
}

TEST(DialogConnections, MissingSignalsOrObjectsConnectNothing)
{
    TPresetReceiver receiver;
    QObject plain;
    EXPECT_FALSE(ConnectTextSignalChange(&plain, &receiver));
    EXPECT_FALSE(ConnectColorChange(&plain, &receiver));
    EXPECT_FALSE(ConnectLineEditChange(nullptr, &receiver));
    QLineEdit edit;
    EXPECT_FALSE(ConnectLineEditChange(&edit, nullptr));
    EXPECT_FALSE(ConnectButtonGroupChange(nullptr, &receiver));
}

} // namespace

#include "dialog_connections_test.moc"
