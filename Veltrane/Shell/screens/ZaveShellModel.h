#pragma once

// What the shell's screens read of the session and the operations they call, in the terms
// QML speaks: destinations by their names ("Practice", "Rhythm", "Harmony", "My Music") and
// tools by their raw values ("" for none). Views never change navigation state themselves.

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ZaveSession;
enum class ZaveTool;
enum class VTDestination;

class ZaveShellModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app makes the one shell model.")

    // The session, for pages of other folders that take it as a property.
    Q_PROPERTY(QObject* session READ sessionObject CONSTANT)
    Q_PROPERTY(QString destination READ destination NOTIFY destinationChanged)
    // The file of the destination's page, relative to the shell's own: the shell makes the page
    // when it is first shown, and the main window loads its types before the shell shows. Until
    // the music is loaded: the page of the destination remembered from the last run, if any.
    Q_PROPERTY(QString destinationPage READ destinationPage NOTIFY destinationChanged)
    Q_PROPERTY(QString presentedTool READ presentedTool NOTIFY presentedToolChanged)
    Q_PROPERTY(bool showsStudentPanel READ showsStudentPanel WRITE setShowsStudentPanel NOTIFY showsStudentPanelChanged)
    Q_PROPERTY(bool hasListeningCue READ hasListeningCue NOTIFY listeningCueChanged)
    Q_PROPERTY(QString listeningCue READ listeningCue NOTIFY listeningCueChanged)
    Q_PROPERTY(bool hasErrorMessage READ hasErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    // Until the saved music is loaded, and while it needs recovery, the window shows the
    // storage page instead of the shell.
    Q_PROPERTY(bool showsStoragePage READ showsStoragePage NOTIFY showsStoragePageChanged)
    // The tempo the transport rail reads out.
    Q_PROPERTY(double tempo READ tempo NOTIFY tempoChanged)
    // The setting "practice.teacherEnabled".
    Q_PROPERTY(bool teacherMode READ teacherMode WRITE setTeacherMode NOTIFY teacherModeChanged)

public:
    explicit ZaveShellModel(ZaveSession& session, QObject* parent = nullptr);

    ZaveSession& session() const { return *m_session; }
    QObject* sessionObject() const;

    QString destination() const;
    QString destinationPage() const;
    static QString destinationPage(VTDestination destination);
    // The destination the music was last on, as the app remembers it (a hint: the music decides).
    void setRememberedDestination(std::optional<VTDestination> destination);
    QString presentedTool() const;
    bool showsStudentPanel() const;
    void setShowsStudentPanel(bool shows);
    bool hasListeningCue() const;
    QString listeningCue() const;
    bool hasErrorMessage() const;
    QString errorMessage() const;
    bool showsStoragePage() const;
    double tempo() const;
    bool teacherMode() const;
    void setTeacherMode(bool on);

    // A destination by name; an unknown name does nothing.
    Q_INVOKABLE void navigate(const QString& destination);
    // Tools by raw value; a value that names no tool does nothing.
    Q_INVOKABLE void presentTool(const QString& tool);
    Q_INVOKABLE void prepareTool(const QString& tool);
    // Closes the tool sheet (the shell then reports the dismissal once), or goes back to the
    // tool whose sheet opened this one.
    Q_INVOKABLE void dismissTool();
    // Closes the tool sheet and every tool it was opened from.
    Q_INVOKABLE void dismissAllTools();
    Q_INVOKABLE void clearListeningCue();
    Q_INVOKABLE void clearErrorMessage();
    // An empty idea starts a run of no idea.
    Q_INVOKABLE void beginPracticeIdea(const QString& idea, const QString& title);

    // The catalogue, for views: "" and false for a value that names no tool.
    Q_INVOKABLE QString toolTitle(const QString& tool) const;
    Q_INVOKABLE bool usesMacWindow(const QString& tool) const;
    Q_INVOKABLE bool isTool(const QString& tool) const;
    // Whether the tool's screen is built; the others show a stand-in that says so.
    Q_INVOKABLE bool hasScreen(const QString& tool) const;
    static bool hasScreen(ZaveTool tool);

signals:
    void destinationChanged();
    void presentedToolChanged();
    void showsStudentPanelChanged();
    void listeningCueChanged();
    void errorMessageChanged();
    void showsStoragePageChanged();
    void tempoChanged();
    void teacherModeChanged();

private:
    void presentedToolWritten();

    ZaveSession* m_session;
    // The tool whose sheet is up; when it goes away, by whatever means, the session hears once.
    std::optional<ZaveTool> m_shownTool;
    QList<ZaveTool> m_returnTools;
    bool m_returning = false;
    VTDestination m_shownDestination;
    std::optional<VTDestination> m_remembered;
    bool m_showsStoragePage = false;
};
