#pragma once

// Helpers of the dialog layer's tests: a small preset class, a private
// cache folder for window configurations, named icons that can be told
// apart, and an answerer for the modal windows a test opens.

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/preset.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <functional>
#include <memory>

// A preset with two values; class key "TestPreset", stored in
// "Presets/Test Presets".
class TTestPreset : public APreset
{
public:
    TTestPreset()
        : APreset("TestPreset", "Presets/Test Presets")
    {
    }
    explicit TTestPreset(const QString& customRoot)
        : APreset("TestPreset", "Presets/Test Presets", {}, customRoot)
    {
    }

    int ap_compare(const APreset& other, int) const override
    {
        const auto* preset = dynamic_cast<const TTestPreset*>(&other);
        if (!preset)
            return 1;
        if (preset->gain == gain && preset->label == label)
            return 0;
        return driftResult;
    }
    std::unique_ptr<APreset> ap_clone() const override { return std::make_unique<TTestPreset>(*this); }
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override
    {
        if (kind)
            *kind = 0;
        auto preset = std::make_unique<TTestPreset>(customRoot());
        return preset;
    }
    bool ap_setDefaultValues(EDefaultValues, int) override
    {
        gain = 0;
        label.clear();
        return true;
    }
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override
    {
        const TArchiveWriteSection section(writer, key);
        writeCommon(writer, TArchiveKey("bas", key.extra));
        writer.writeInt(gain, TArchiveKey("gai"));
        writer.writeString(label, TArchiveKey("lab"));
    }
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override
    {
        const TArchiveReadSection section(reader, key);
        if (!section.exists())
            return false;
        readCommon(reader, TArchiveKey("bas", key.extra));
        gain = reader.readInt(gain, TArchiveKey("gai"));
        label = reader.readString(label, TArchiveKey("lab"));
        return true;
    }
    void ap_titleChanged(const QString& title) override { titles.append(title); }

    int gain = 0;
    QString label;
    int driftResult = 1; // what ap_compare gives for different values
    QStringList titles;  // every title announced
};

// Window configurations go to a folder of the test's own while it lives.
class TScopedCacheFolder
{
public:
    TScopedCacheFolder()
    {
        SetCacheFolder(TPath(m_folder.path()));
    }
    ~TScopedCacheFolder() { SetCacheFolder(TPath()); }
    TScopedCacheFolder(const TScopedCacheFolder&) = delete;
    TScopedCacheFolder& operator=(const TScopedCacheFolder&) = delete;

    QString path() const { return m_folder.path(); }
    QString configFile(const QString& name) const
    {
        return m_folder.path() + QStringLiteral("/Window Config/") + name + QStringLiteral(".dat");
    }

private:
    QTemporaryDir m_folder;
};

// Named icons that can be told apart by their cache keys while it lives.
class TScopedIconHooks
{
public:
    TScopedIconHooks()
        : m_previous(DialogUiHooks())
    {
        DialogUiHooks().namedIcon = [this](const QString& name) { return iconOf(name); };
        DialogUiHooks().themedIcon = [this](const QString& name) { return iconOf(QStringLiteral("themed:") + name); };
    }
    ~TScopedIconHooks() { DialogUiHooks() = m_previous; }
    TScopedIconHooks(const TScopedIconHooks&) = delete;
    TScopedIconHooks& operator=(const TScopedIconHooks&) = delete;

    QIcon iconOf(const QString& name)
    {
        auto it = m_icons.find(name);
        if (it == m_icons.end()) {
            QPixmap pixmap(8, 8);
            pixmap.fill(QColor::fromRgb(uint(qHash(name))));
            it = m_icons.insert(name, QIcon(pixmap));
        }
        return it.value();
    }
    // The name whose icon this is, or empty.
    QString nameOf(const QIcon& icon) const
    {
        for (auto it = m_icons.cbegin(); it != m_icons.cend(); ++it) {
            if (it.value().cacheKey() == icon.cacheKey())
                return it.key();
        }
        return {};
    }

private:
    TDialogUiHooks m_previous;
    QHash<QString, QIcon> m_icons;
};

// Answers the next modal window with the action (which closes it) and
// records that one was shown.
class TModalAnswerer
{
public:
    using TAction = std::function<void(QWidget*)>;

    explicit TModalAnswerer(TAction action)
        : m_action(std::move(action))
    {
        m_timer = new QTimer;
        m_timer->setInterval(5);
        QObject::connect(m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            m_timer->stop();
            shown = true;
            title = modal->windowTitle();
            m_action(modal);
        });
        m_timer->start();
    }
    ~TModalAnswerer() { delete m_timer; }
    TModalAnswerer(const TModalAnswerer&) = delete;
    TModalAnswerer& operator=(const TModalAnswerer&) = delete;

    bool shown = false;
    QString title;

private:
    TAction m_action;
    QTimer* m_timer;
};

inline void RejectModal(QWidget* widget)
{
    if (auto* dialog = qobject_cast<QDialog*>(widget))
        dialog->reject();
    else
        widget->close();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the widget takes the key as its own (accepts the shortcut
// override) rather than leaving it to a shortcut.
inline bool SendShortcutOverride(QWidget* widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::ShortcutOverride, key, modifiers);
    event.ignore();
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}
