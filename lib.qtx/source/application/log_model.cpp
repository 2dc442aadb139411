#include "lib.qtx/source/application/log_model.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_rules.h"
#include "foundation/logging/log_switches.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/application/app_log.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "source/shared/string_edit.h"

#include <QtCore/QThread>
#include <QtGui/QColor>
#include <QtGui/QFont>

namespace {

constexpr char16_t kTrimmedCharacters[] = u" \t\r\n";
constexpr int kWarningColorRole = 4;
constexpr int kErrorColorRole = 3;
constexpr int kLogFontRole = 15;

class TAutoSetting_LogModel final : public TAutoSetting
{
public:
    TAutoSetting_LogModel()
        : TAutoSetting(102, "LogModel", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        TLogModelSettings& values = LogModelSettings();
        values.showInfos = reader.readBool(true, "shi");
        values.showWarnings = reader.readBool(true, "shw");
        values.showErrors = reader.readBool(true, "she");
        values.con = reader.readInt(values.con, "con");
    }

    void write(TArchiveSerializer& writer) override
    {
        const TLogModelSettings& values = LogModelSettings();
        writer.writeBool(values.showInfos, "shi");
        writer.writeBool(values.showWarnings, "shw");
        writer.writeBool(values.showErrors, "she");
        writer.writeInt(values.con, "con");
    }
};

TAutoSetting_LogModel gLogModelGroup;

// The model exists from static initialisation on, so that messages of the
// start-up reach it; it also takes the logger's window messages.
const bool kModelCreated = [] {
    TheLogModel();
    SetLogWindowModelEntry(&AddLogModelEntry);
    return true;
}();

bool IsShown(const TLogModelSettings& settings, int32_t type)
{
    switch (type) {
    case kLogInfo:
        return settings.showInfos;
    case kLogWarning:
        return settings.showWarnings;
    case kLogError:
        return settings.showErrors;
    default:
        return false;
    }
}

bool OnModelThread()
{
    return QThread::currentThread() == TheLogModel().thread();
}

} // namespace

TLogModelSettings& LogModelSettings()
{
    static TLogModelSettings settings;
    return settings;
}

void MarkLogModelSettingsChanged()
{
    gLogModelGroup.modified = true;
}

TLogModel& TheLogModel()
{
    static TLogModel model;
    return model;
}

TLogModel::TLogModel() = default;

TLogModel::~TLogModel() = default;

int TLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRowCapacity;
}

int TLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TLogModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= m_visible.size())
        return {};
    const TLogModelEntry& entry = m_visible.at(row);
    switch (role) {
    case Qt::DisplayRole:
        return entry.text;
    case Qt::FontRole:
        if (const TFontRegistry* fonts = TFontRegistry::instance())
            return fonts->font(kLogFontRole, TFontRegistry::Regular);
        return {};
    case Qt::ForegroundRole: {
        if (entry.type != kLogWarning && entry.type != kLogError)
            return {};
        const auto& schemeColor = GuiHooks().schemeColor;
        const QColor color = schemeColor ? schemeColor(entry.type == kLogWarning ? kWarningColorRole : kErrorColorRole)
                                         : QColor();
        return color.isValid() ? QVariant(color) : QVariant();
    }
    default:
        return {};
    }
}

void TLogModel::appendBatch(const QList<TLogModelEntry>& batch)
{
    if (m_all.size() + batch.size() > kRowCapacity)
        return;
    const TLogModelSettings& settings = LogModelSettings();
    QList<TLogModelEntry> shown;
    for (TLogModelEntry entry : batch) {
        TrimCharacters(entry.text, kTrimmedCharacters, TrimStart | TrimEnd);
        if (entry.text.isEmpty())
            continue;
        if (entry.type == kLogWarning && !m_hasWarnings) {
            m_hasWarnings = true;
            emit signalHasWarnings(true);
        } else if (entry.type == kLogError && !m_hasErrors) {
            m_hasErrors = true;
            emit signalHasErrors(true);
        }
        if (IsShown(settings, entry.type))
            shown.append(entry);
        m_all.append(std::move(entry));
    }
    if (shown.isEmpty())
        return;
    const int first = int(m_visible.size());
    m_visible.append(shown);
    const int count = int(m_visible.size());
    emit dataChanged(index(first, 0), index(count - 1, 0));
    emit signalNewItemNumber(count);
}

void TLogModel::clear()
{
    if (m_all.isEmpty() && m_visible.isEmpty())
        return;
    m_all.clear();
    m_visible.clear();
    m_hasWarnings = false;
    m_hasErrors = false;
    emit signalHasWarnings(false);
    emit signalHasErrors(false);
    emit dataChanged(index(0, 0), index(kRowCapacity - 1, 0));
    emit signalNewItemNumber(0);
}

void AddLogModelEntry(int type, const QString& text)
{
    QList<TLogModelEntry> batch{TLogModelEntry{int32_t(type), text}};
    TLogModel& model = TheLogModel();
    if (OnModelThread()) {
        model.appendBatch(batch);
        return;
    }
    QMetaObject::invokeMethod(
        &model, [batch = std::move(batch)] { TheLogModel().appendBatch(batch); }, Qt::QueuedConnection);
}

void AddLogModelEntryIfLogWindow(int type, const QString& text)
{
    const TLogSwitches& switches = LogSwitches();
    if (switches.logging.load() && switches.logWindow.load())
        AddLogModelEntry(type, text);
}

void ClearLogModel()
{
    TLogModel& model = TheLogModel();
    if (!OnModelThread()) {
        QMetaObject::invokeMethod(&model, [] { TheLogModel().clear(); }, Qt::QueuedConnection);
        return;
    }
    model.clear();
}
