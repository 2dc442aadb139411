#pragma once

// AFileFormat: the small base of a format description that travels with a
// save (the document framework, the file selector) and that the audio file
// format preset embeds. The key's meaning belongs to the derived format:
// the file filter's key for a plain document ("txt" for a text list), the
// registry key of the audio format for the preset.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <utility>

class AFileFormat
{
public:
    AFileFormat() = default;
    explicit AFileFormat(QByteArray key)
        : formatKey(std::move(key))
    {
    }
    AFileFormat(const AFileFormat&) = default;
    AFileFormat& operator=(const AFileFormat&) = default;
    virtual ~AFileFormat() = default;

    virtual QByteArray fileExtension() const { return {}; }
    virtual QString title() const { return {}; }

    QByteArray formatKey;
    // The save-as dialog offers no format choice while set; not stored.
    bool fixedFormat = false;
};
