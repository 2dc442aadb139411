#pragma once

// TTransportBar: the play controls of the main window's edit area. For now
// it keeps its configuration and the document type it shows controls for;
// its buttons come later. The process-wide position of the bar (-1 hidden,
// 2 above the ribbon, 3 below the edit area, 5 below the ribbon) lives
// here. Main thread only.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class TTransportBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHidden = -1;
    static constexpr int kAboveRibbon = 2;
    static constexpr int kBelowEditArea = 3;
    static constexpr int kBelowRibbon = 5;

    explicit TTransportBar(QWidget* parent);
    ~TTransportBar() override;

    static int position();
    static void setPosition(int position);

    void ConfigureForDocType(int docType);
    int configuredDocType() const { return m_docType; }
    void attachToEditArea(QWidget* editArea);
    QWidget* editArea() const { return m_editArea.data(); }
    void setCompactMode(bool compact);
    bool isCompactMode() const { return m_compact; }

    // --- the transport commands (nothing plays yet) ---
    void playRange(int options) { m_lastRequest = options; }
    void playFromAnchor(int options) { m_lastRequest = options; }
    void playToAnchor(int options) { m_lastRequest = options; }
    void toggleLoop() { m_loop = !m_loop; }
    void togglePreRoll() { m_preRoll = !m_preRoll; }
    void togglePostRoll() { m_postRoll = !m_postRoll; }
    void previousAnchor() {}
    void nextAnchor() {}
    void showExtension(bool show) { m_extensionShown = show; }
    void setAnchor(int anchor, bool) { m_anchor = anchor; }
    void setRange(int rangeKind, bool) { m_rangeKind = rangeKind; }
    void setAutoSelectAnchor(bool on) { m_autoSelectAnchor = on; }
    void setAutoSelectRange(bool on) { m_autoSelectRange = on; }
    void toggleMoveCursorBack() { m_moveCursorBack = !m_moveCursorBack; }
    void setSkipMode(bool on) { m_skipMode = on; }
    void applyPreset(const QString& path) { m_presetPath = path; }

    int anchor() const { return m_anchor; }
    int rangeKind() const { return m_rangeKind; }
    bool autoSelectAnchor() const { return m_autoSelectAnchor; }
    bool autoSelectRange() const { return m_autoSelectRange; }
    bool moveCursorBack() const { return m_moveCursorBack; }
    bool skipMode() const { return m_skipMode; }
    bool loop() const { return m_loop; }
    bool preRoll() const { return m_preRoll; }
    bool postRoll() const { return m_postRoll; }
    bool extensionShown() const { return m_extensionShown; }

    QSize sizeHint() const override;

private:
    QPointer<QWidget> m_editArea;
    QString m_presetPath;
    int m_docType = 0;
    int m_anchor = 0;
    int m_rangeKind = 0;
    int m_lastRequest = 0;
    bool m_compact = false;
    bool m_autoSelectAnchor = false;
    bool m_autoSelectRange = false;
    bool m_moveCursorBack = false;
    bool m_skipMode = false;
    bool m_loop = false;
    bool m_preRoll = false;
    bool m_postRoll = false;
    bool m_extensionShown = false;
};
