#include "lib.qtx/source/widgets/dialog_input_states.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/widgets/line_edit.h"

#include <gtest/gtest.h>

#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

// A dialog form: two edit boxes sharing a name, a third one, a tab widget.
struct TForm
{
    TForm()
    {
        auto* layout = new QVBoxLayout(&root);
        first = new TLineEdit(&root);
        first->setObjectName(QStringLiteral("m_name"));
        twin = new TLineEdit(&root);
        twin->setObjectName(QStringLiteral("m_name"));
        unnamed = new TLineEdit(&root);
        tabs = new QTabWidget(&root);
        tabs->setObjectName(QStringLiteral("m_tabs"));
        for (int page = 0; page < 3; ++page)
            tabs->addTab(new QWidget, QStringLiteral("page %1").arg(page));
        layout->addWidget(first);
        layout->addWidget(twin);
        layout->addWidget(unnamed);
        layout->addWidget(tabs);
    }

    QWidget root;
    TLineEdit* first;
    TLineEdit* twin;
    TLineEdit* unnamed;
    QTabWidget* tabs;
};

QByteArray Saved(TForm& form, const TItemViewHistories* histories)
{
    TArchiveSerializer writer(0, "Test");
    SaveDialogWidgetStates(&form.root, writer, histories);
    writer.finish();
    return writer.data();
}

TEST(DialogInputStatesTest, RoundTripKeepsFirstOfTwinNamesAndTabIndex)
{
    TForm saved;
    saved.first->setHistory({QStringLiteral("a"), QStringLiteral("b")});
    saved.twin->setHistory({QStringLiteral("twin")});
    saved.tabs->setCurrentIndex(2);
    const QByteArray data = Saved(saved, nullptr);

    TForm loaded;
    TArchiveDeserializer reader(0, data, false, false);
    LoadDialogWidgetStates(&loaded.root, reader, nullptr, false);
    EXPECT_EQ(loaded.first->history(), (QList<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(loaded.twin->history().isEmpty());
    EXPECT_EQ(loaded.tabs->currentIndex(), 2);

    TForm leaving;
    TArchiveDeserializer again(0, data, false, false);
    LoadDialogWidgetStates(&leaving.root, again, nullptr, true);
    EXPECT_EQ(leaving.tabs->currentIndex(), 0);
}

TEST(DialogInputStatesTest, AbsentTabIndexKeepsCurrentTab)
{
    TForm form;
    form.tabs->setObjectName(QStringLiteral("m_otherTabs"));
    const QByteArray data = Saved(form, nullptr);
    TForm loaded;
    loaded.tabs->setCurrentIndex(1);
    TArchiveDeserializer reader(0, data, false, false);
    LoadDialogWidgetStates(&loaded.root, reader, nullptr, false);
    EXPECT_EQ(loaded.tabs->currentIndex(), 1);
}

TEST(DialogInputStatesTest, ItemViewHistoriesRoundTripAndDropViewsWithoutCells)
{
    TItemViewHistories histories;
    histories[QStringLiteral("markers")][QStringLiteral("name")] = {QStringLiteral("Intro"), QStringLiteral("Verse")};
    histories[QStringLiteral("markers")][QString()] = {QStringLiteral("unnamed cell")};
    histories[QStringLiteral("clips")][QStringLiteral("gain")] = {};
    histories[QStringLiteral("empty")];
    TForm form;
    const QByteArray data = Saved(form, &histories);

    TItemViewHistories loaded{{QStringLiteral("stale"), {{QStringLiteral("x"), {QStringLiteral("y")}}}}};
    TArchiveDeserializer reader(0, data, false, false);
    LoadDialogWidgetStates(&form.root, reader, &loaded, false);
    TItemViewHistories expected = histories;
    expected.remove(QStringLiteral("empty"));
    EXPECT_EQ(loaded, expected);

    // Without the section the histories end up empty.
    TForm bare;
    const QByteArray none = Saved(bare, nullptr);
    TArchiveDeserializer noneReader(0, none, false, false);
    LoadDialogWidgetStates(&bare.root, noneReader, &loaded, false);
    EXPECT_TRUE(loaded.isEmpty());
}

TEST(DialogInputStatesTest, ClearEmptiesNamedEditBoxes)
{
    TForm form;
    form.first->setHistory({QStringLiteral("a")});
    form.unnamed->setHistory({QStringLiteral("kept")});
    ClearDialogInputHistories(&form.root);
    EXPECT_TRUE(form.first->history().isEmpty());
    EXPECT_EQ(form.unnamed->history(), QList<QString>{QStringLiteral("kept")});
}

} // namespace
