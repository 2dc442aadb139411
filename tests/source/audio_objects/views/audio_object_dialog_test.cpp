#include "source/audio_objects/views/audio_object_dialog.h"

#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A dialog of one document that records the time formats it is told.
class TAodTestDialog final : public TAudioObjectDialog
{
public:
    using TAudioObjectDialog::TAudioObjectDialog;

    int timeFormatFlags(const QWidget*) const override { return 0; }
    TTimeFormatContext timeMetrics(const QWidget*) const override { return TTimeFormatContext(48000.0); }

    std::vector<std::pair<int, double>> formats;

protected:
    void onNewTimeFormat(int flags, const TTimeFormatContext& metrics) override
    {
        formats.emplace_back(flags, metrics.sampleRate());
    }
};

void AodFlushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(AudioObjectDialog, ModalFlagChoosesDialogOrToolWindow)
{
    struct Case
    {
        bool modal;
        Qt::WindowType type;
    };
    const Case cases[] = {{true, Qt::Dialog}, {false, Qt::Tool}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modal ? "modal" : "modeless");
        TAodTestDialog dialog(nullptr, c.modal);
        EXPECT_EQ(dialog.windowType(), c.type);
        const Qt::WindowFlags flags = dialog.windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(dialog.runsModal(), c.modal);
        // Only makeSelfDeleting turns a dialog modeless.
        EXPECT_TRUE(dialog.isModalDialog());
        EXPECT_FALSE(dialog.testAttribute(Qt::WA_DeleteOnClose));
    }
}

TEST(AudioObjectDialog, OnlyAModelessDialogMadeSelfDeletingGoesAwayOnClose)
{
    struct Case
    {
        const char* name;
        bool modal;
        bool makeSelfDeleting;
        bool deleted;
    };
    const Case cases[] = {
        {"modeless, self-deleting", false, true, true},
        {"modeless, left alone", false, false, false},
        {"modal, asked to self-delete", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<TAodTestDialog> dialog = new TAodTestDialog(nullptr, c.modal);
        if (c.makeSelfDeleting)
            TAudioObjectDialog::makeSelfDeleting(dialog);
        EXPECT_EQ(dialog->isModalDialog(), !c.deleted);
        dialog->show();
        dialog->close();
        AodFlushDeferredDeletes();
        EXPECT_EQ(dialog.isNull(), c.deleted);
        delete dialog.data();
    }
    TAudioObjectDialog::makeSelfDeleting(nullptr);
}

TEST(AudioObjectDialog, MetaCastAnswersForTheDialogAndItsSupplierPart)
{
    TAodTestDialog dialog(nullptr, true);
    EXPECT_EQ(dialog.qt_metacast("TAudioObjectDialog"), static_cast<void*>(&dialog));
    EXPECT_EQ(dialog.qt_metacast("ATimeFormatSupplier"),
              static_cast<void*>(static_cast<ATimeFormatSupplier*>(&dialog)));
    EXPECT_NE(dialog.qt_metacast("TDialog"), nullptr);
    EXPECT_EQ(dialog.qt_metacast("TWaveBaseDialog"), nullptr);
}

TEST(AudioObjectDialog, NewTimeFormatReachesTheDialogAndOnlyItsBoundFields)
{
    auto* dialog = new TAodTestDialog(nullptr, false);
    auto* bound = new TTimeSpinBox(dialog);
    auto* unbound = new TTimeSpinBox(dialog);
    const double unboundRate = unbound->metrics().sampleRate();
    TAudioObjectDialog::bindTimeField(dialog, bound);
    TAudioObjectDialog::bindTimeField(nullptr, unbound);
    TAudioObjectDialog::bindTimeField(dialog, nullptr);

    emit dialog->notifier()->signalNewTimeFormat(0x1, TTimeFormatContext(44100.0));

    ASSERT_EQ(dialog->formats.size(), 1u);
    EXPECT_EQ(dialog->formats[0], std::make_pair(0x1, 44100.0));
    EXPECT_EQ(bound->metrics().sampleRate(), 44100.0);
    EXPECT_EQ(unbound->metrics().sampleRate(), unboundRate);
    delete dialog;
}
