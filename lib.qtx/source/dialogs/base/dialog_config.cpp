#include "lib.qtx/source/dialogs/base/dialog_config.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/system/elapsed_time.h"
#include "foundation/system/exception.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/input_state.h"
#include "lib.qtx/source/dialogs/base/dialog_base.h"
#include "lib.qtx/source/dialogs/base/window_placement.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <exception>

namespace {

constexpr char kRootName[] = "DialogConfig";
constexpr char kMainSettings[] = "MainSettings";

// Restores the configuration state when a load or save ends.
class TConfigStateScope
{
public:
    TConfigStateScope(int32_t& state, int32_t value)
        : m_state(state)
        , m_previous(state)
    {
        m_state = value;
    }
    ~TConfigStateScope() { m_state = m_previous; }
    TConfigStateScope(const TConfigStateScope&) = delete;
    TConfigStateScope& operator=(const TConfigStateScope&) = delete;

private:
    int32_t& m_state;
    int32_t m_previous;
};

bool IsValidRect(const QRect& rect)
{
    return rect.left() <= rect.right() && rect.top() <= rect.bottom();
}

void WarnSaveFailureOnce(const QString& what)
{
    static bool warned = false;
    if (warned)
        return;
    warned = true;
    qCWarning(LogWindowPos) << "TDialogBase::saveConfig failed:" << what;
}

// The client area's offset inside the frame.
QPoint ClientOffset(const QWidget* widget)
{
    return widget->geometry().topLeft() - widget->frameGeometry().topLeft();
}

} // namespace

QString WindowConfigPath(const QString& name)
{
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String("..")
        || name == QLatin1String("."))
        return {};
    const TPath cache = ProgramCacheFolder();
    if (cache.isEmpty())
        return {};
    return TPath(cache.text(), QStringLiteral("Window Config"), name + QStringLiteral(".dat")).text();
}

const char* DialogPlacementName(int kind)
{
    switch (kind) {
    case k_op_nearClick:
        return "k_op_nearClick";
    case k_op_parentCenter:
        return "k_op_parentCenter";
    case k_op_parentCenterOrSo:
        return "k_op_parentCenterOrSo";
    case k_op_mouseCenter:
        return "k_op_mouseCenter";
    case k_op_mouseTopLeft:
        return "k_op_mouseTopLeft";
    case k_op_contextCenter:
        return "k_op_contextCenter";
    default:
        return "k_op_nil";
    }
}

QPoint ContextCenterPoint(const QWidget* dialog)
{
    if (!dialog)
        return {};
    const QWidget* reference = QApplication::focusWidget();
    bool yKnown = false;
    int y = 0;
    if (reference) {
        if (reference->underMouse()) {
            y = QCursor::pos().y() + 40;
            yKnown = true;
        }
    } else {
        const QWidget* parent = dialog->parentWidget();
        reference = parent ? parent->window() : nullptr;
        if (!reference)
            return {};
    }
    const QRect frame = reference->frameGeometry();
    const QRect rect(reference->mapToGlobal(QPoint(0, 0)), frame.size());
    const int w = dialog->width();
    const int h = dialog->height();
    const int x = qMax(0, rect.left() + (rect.width() - w) / 2);
    if (!yKnown)
        y = qMax(0, rect.top() + (rect.height() - h) / 2);
    return {x, y};
}

QString TDialogBase::configFilePath() const
{
    const QString name = m_configName.isEmpty() ? m_dialog->objectName() : m_configName;
    const QString path = WindowConfigPath(name);
    // One shared file would mix the windows of every unnamed dialog.
    if (path.isEmpty())
        qCWarning(LogWindowPos) << "Dialog without a usable configuration name:"
                                << m_dialog->metaObject()->className() << name;
    return path;
}

void TDialogBase::saveConfig(int result)
{
    if (!IsRegularRun() || (m_configFlags & kNoConfigFile))
        return;
    const TConfigStateScope state(m_configState, 2);
    try {
        const QString path = configFilePath();
        if (path.isEmpty())
            return;
        TArchiveSerializer writer(0, QByteArray(kRootName), path);
        if (!(m_configFlags & kNoMainSettings)) {
            const TArchiveWriteSection section(writer, TArchiveKey(kMainSettings));
            writer.writeInt(m_fontSize, TArchiveKey("FontSize"));
            writer.writeBytes(m_dialog->saveGeometry().toBase64(), TArchiveKey("geo"));
            if (m_storedSize.width() >= 0 && m_storedSize.height() >= 0)
                ArchiveWriteSize(m_storedSize, writer, TArchiveKey("Asz"));
            if (m_dialog->parentWidget()) {
                const QRect parentRect = ParentWindowRect(m_dialog->parentWidget());
                if (IsValidRect(parentRect))
                    ArchiveWriteRect(parentRect, writer, TArchiveKey("Prc"));
            }
        }
        m_histories.save(writer);
        saveExtraConfig(writer, result);
        CreateDirectoryWithMessage(TPath::parentPath(path), true);
        if (!writer.saveAs(path))
            WarnSaveFailureOnce(path);
    } catch (const TException& error) {
        WarnSaveFailureOnce(error.message);
    } catch (const std::exception& error) {
        WarnSaveFailureOnce(QString::fromLocal8Bit(error.what()));
    }
}

void TDialogBase::saveExtraConfig(TArchiveSerializer& writer, int result)
{
    (void)writer;
    APreset* preset = currentPreset();
    if (m_lastSettingsStoreMode == 2 || !preset)
        return;
    // A cancelled modal dialog keeps the previous last-used settings.
    if (m_lastSettingsStoreMode == 1 || result == QDialog::Accepted || m_dialog->windowModality() == Qt::NonModal) {
        updatePreset();
        preset->saveLastState(m_dialog, QString());
    }
}

void TDialogBase::loadConfig()
{
    if (m_configFlags & kNoConfigFile)
        return;
    const TConfigStateScope state(m_configState, 1);
    try {
        const QString path = configFilePath();
        if (path.isEmpty() || !PathExists(TPath(path), kPathFile)) {
            TArchiveDeserializer empty(0, false);
            loadExtraConfig(empty);
            return;
        }
        TArchiveDeserializer reader(0, path, true, false);
        // A file of anything else reads as no file.
        if (reader.archiveName() != kRootName) {
            TArchiveDeserializer empty(0, false);
            loadExtraConfig(empty);
            return;
        }
        loadExtraConfig(reader);
        qCInfo(LogWindowPos) << "TDialogBase::loadConfig" << TPath(path).toNativeText();
        m_histories.load(reader, m_historyOption);
        if (!(m_configFlags & kNoMainSettings) && !m_skipPlacement
            && (m_forcedOpenPosition == k_op_nil || m_forcedOpenPosition == k_op_parentCenterOrSo))
            restoreMainSettings(reader);
    } catch (...) {
        // The dialog opens with what was applied so far.
    }
}

void TDialogBase::restoreMainSettings(TArchiveDeserializer& reader)
{
    const TArchiveReadSection section(reader, TArchiveKey(kMainSettings));
    if (!section.exists())
        return;
    const qint32 storedFontSize = reader.readInt(INT_MAX, TArchiveKey("FontSize"));
    if (storedFontSize != m_fontSize) {
        qCInfo(LogWindowPos) << "TDialogBase::loadConfig skipped because of font size";
        requestSlot("_adjustSize");
        return;
    }
    const QByteArray geometry = reader.readBytes(QByteArray(), TArchiveKey("geo"));
    if (!geometry.isEmpty() && m_dialog->restoreGeometry(QByteArray::fromBase64(geometry))) {
        m_geometryRestored = true;
        qCInfo(LogWindowPos) << "m_dialog->restoreGeometry" << m_dialog->pos();
    }
    if (QWidget* parent = m_dialog->parentWidget()) {
        QRect stored;
        const bool present = ArchiveReadRect(stored, reader, TArchiveKey("Prc"));
        const QRect current = ParentWindowRect(parent);
        if (present && stored == current) {
            m_forcedOpenPosition = k_op_nil;
            qCInfo(LogWindowPos) << "m_forcedOpenPosition reset to" << DialogPlacementName(k_op_nil);
        } else {
            qCInfo(LogWindowPos) << "m_forcedOpenPosition" << DialogPlacementName(m_forcedOpenPosition) << stored
                                 << current;
        }
    }
    qCInfo(LogWindowPos) << "TDialogBase::loadConfig >> AvoidScreenFrontier";
    QPoint origin = m_dialog->mapToGlobal(QPoint(0, 0));
    if (AvoidScreenFrontier(m_dialog, origin, false))
        m_dialog->move(origin);
    QSize size;
    if (ArchiveReadSize(size, reader, TArchiveKey("Asz")))
        m_storedSize = size;
}

void TDialogBase::loadExtraConfig(TArchiveDeserializer& reader)
{
    (void)reader;
    APreset* preset = currentPreset();
    if (!preset)
        return;
    if (m_rememberLastSettings)
        preset->loadLastState(false, QString());
    refreshAfterConfig();
    updateFromPreset();
    _CheckCanApply();
    _UpdateTitle();
}

void TDialogBase::placeOnFirstShow()
{
    m_showState |= 2u;
    loadConfig();
    if (m_forcedOpenPosition != k_op_nil && !m_skipPlacement) {
        qCInfo(LogWindowPos) << "TDialogBase::_showEvent >> m_forcedOpenPosition"
                             << DialogPlacementName(m_forcedOpenPosition);
        QPoint point(0, 0);
        bool favourCentre = true;
        const int w = m_dialog->width();
        const int h = m_dialog->height();
        const QWidget* parent = m_dialog->parentWidget();
        const auto parentCentre = [&] {
            if (!parent)
                return;
            const QRect p = ParentWindowRect(parent);
            point = QPoint(qMax(0, p.left() + (p.width() - w) / 2), qMax(0, p.top() + (p.height() - h) / 2));
        };
        const auto parentCentreOrSo = [&] {
            const QRect p = ParentWindowRect(parent);
            const QRect f = m_dialog->frameGeometry();
            if (parent && (p.contains(f) || f.contains(p)))
                point = f.topLeft();
            else
                parentCentre();
        };
        switch (m_forcedOpenPosition) {
        case k_op_nearClick: {
            favourCentre = false;
            const QPoint click = RecentPressPosition(ElapsedMilliseconds());
            if (click.x() >= 0) {
                const QRect frame = m_dialog->frameGeometry();
                point = click - frame.translated(-frame.topLeft()).center();
            } else {
                parentCentreOrSo();
            }
            break;
        }
        case k_op_parentCenter:
            parentCentre();
            break;
        case k_op_parentCenterOrSo:
            parentCentreOrSo();
            break;
        case k_op_mouseCenter:
            favourCentre = false;
            point = QCursor::pos() - QPoint(w / 2, h / 2);
            break;
        case k_op_mouseTopLeft:
            favourCentre = false;
            point = QCursor::pos() - ClientOffset(m_dialog);
            break;
        case k_op_contextCenter:
            point = ContextCenterPoint(m_dialog);
            break;
        default:
            break;
        }
        qCInfo(LogWindowPos) << "_showEvent" << DialogPlacementName(m_forcedOpenPosition) << point;
        qCInfo(LogWindowPos) << "TDialogBase::_showEvent after forcedOpenPosition >> AvoidScreenFrontier";
        AvoidScreenFrontier(m_dialog, point, favourCentre);
        m_dialog->move(point);
    }
    m_showState &= ~2u;
    m_showState |= 1u;
}
