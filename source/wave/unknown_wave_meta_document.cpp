#include "source/wave/unknown_wave_meta_document.h"

#include "foundation/settings/auto_setting.h"

#include <QtCore/QCoreApplication>

namespace {

TUnknownWaveMetaDocument* gUnknownWaveType = nullptr;

class TAutoSetting_UnknownWaveDoc final : public TAutoSetting
{
public:
    TAutoSetting_UnknownWaveDoc()
        : TAutoSetting(200, "UnknownWaveDoc", &TAutoSetting_UnknownWaveDoc::create,
                       &TAutoSetting_UnknownWaveDoc::destroy, nullptr)
    {
    }

private:
    static void* create(void* /*owner*/, TArchiveDeserializer* reader)
    {
        if (!gUnknownWaveType) {
            gUnknownWaveType = new TUnknownWaveMetaDocument();
            if (reader)
                gUnknownWaveType->readSettings(*reader);
        }
        return gUnknownWaveType;
    }
    static void destroy(void* /*owner*/, TArchiveSerializer* writer)
    {
        if (!gUnknownWaveType)
            return;
        if (writer)
            gUnknownWaveType->writeSettings(*writer);
        delete gUnknownWaveType;
        gUnknownWaveType = nullptr;
    }
};

TAutoSetting_UnknownWaveDoc unknownWaveDocGroup;

} // namespace

TUnknownWaveMetaDocument::TUnknownWaveMetaDocument()
    : TMetaDocument("UnknownWave", kUnknownWaveTypeBit, "926")
{
    m_displayName = QCoreApplication::translate("Audio", "Unknown Wave File");
    m_editorTitle = m_displayName;
    m_pluralName = QCoreApplication::translate("Audio", "Unknown Wave Files");
    m_categoryWord = QStringLiteral("unknown audio");
    m_keyText = QStringLiteral("UnknownWave");
    m_openFilterText = QStringLiteral("*.*|*.*");
    setFlag(EFlag::RecordInRecentFiles, false);
    resetOpenFilter();
}

TUnknownWaveMetaDocument::~TUnknownWaveMetaDocument() = default;

bool TUnknownWaveMetaDocument::acceptsFile(const QString& /*path*/, int /*flags*/)
{
    return false;
}

TUnknownWaveMetaDocument* UnknownWaveMetaDocument()
{
    return gUnknownWaveType;
}
