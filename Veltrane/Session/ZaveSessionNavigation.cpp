// Moving between the four destinations and the tools, and starting a practice run.
//
// Each write of the core below is one assignment of a changed copy, so every step passes
// through the core's change handling (a debounced save, one coalesced reconfiguration).

#include "Veltrane/Session/ZaveSession.h"

#include "Common/UuidText.h"
#include "Veltrane/Practice/ZavePracticeIdea.h"

void ZaveSession::releaseKeyboard() {
    VTSessionCore core = m_core;
    core.keyboard.heldNotes.clear();
    setCore(std::move(core));
    // Unsigned: the largest value wraps to 0.
    setKeyboardResetToken(m_keyboardResetToken + 1);
    m_audio->setHeldNotes({});
}

void ZaveSession::navigate(VTDestination destination) {
    revertProgressionPreview();
    releaseKeyboard();
    VTSessionCore core = m_core;
    core.keyboard.heldNotes.clear();
    core.keyboard.isOpen = false;
    setCore(std::move(core));
    setListeningCue(std::nullopt);
    core = m_core;
    core.destination = destination;
    setCore(std::move(core));
    if (destination == VTDestination::harmony) {
        // The harmony page shows its keyboard open.
        core = m_core;
        core.keyboard.placement = VTKeyboardPlacement::harmony;
        core.keyboard.isOpen = true;
        setCore(std::move(core));
    }
}

std::optional<std::size_t> ZaveSession::activeLessonIndex() const {
    if (!m_activeLessonID)
        return std::nullopt;
    for (std::size_t i = 0; i < m_lessonDrafts.size(); ++i)
        if (m_lessonDrafts[i].id == *m_activeLessonID)
            return i;
    return std::nullopt;
}

bool ZaveSession::isStandIn(ZaveTool tool) const { return toolHasScreen && !toolHasScreen(tool); }

void ZaveSession::prepareTool(ZaveTool tool) {
    // A stand-in screen uses nothing a preparation would make (a draft, a lens, a placement).
    if (isStandIn(tool)) {
        releaseKeyboard();
        return;
    }
    switch (tool) {
    case ZaveTool::wrapUp:
        if (!activeLessonIndex()) {
            LessonWrapUpDraft draft;
            draft.id = common::uuids::make();
            std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
            drafts.push_back(draft);
            setLessonDrafts(std::move(drafts));
            setActiveLessonID(draft.id);
        }
        releaseKeyboard();
        break;
    case ZaveTool::voicings:
    case ZaveTool::lenses:
        releaseKeyboard();
        // The chord lens follows the selected progression step or degree.
        pointLensAtSelection();
        break;
    case ZaveTool::keyboard: {
        releaseKeyboard();
        VTSessionCore core = m_core;
        core.keyboard.placement = VTKeyboardPlacement::toolDock;
        core.keyboard.isOpen = true;
        setCore(std::move(core));
        break;
    }
    default:
        releaseKeyboard();
        break;
    }
}

void ZaveSession::pointLensAtSelection() {
    const auto pointing = [](const ZaveHarmony& h) { return LensPointing{h.lens, h.lensContext, h.lensBassPitchClass}; };
    ZaveHarmony wanted = composition().harmony;
    wanted.chooseLensFromSelection();
    // The same selection as last time: the lens shows it, or a chord the student chose in
    // the lens since, which opening another view of the lens must not undo.
    if (m_lensPointedAt == pointing(wanted))
        return;
    editComposition([](ZaveComposition& composition) { composition.harmony.chooseLensFromSelection(); });
    // A refused edit (music not loaded, store recovering) points nothing.
    if (pointing(composition().harmony) == pointing(wanted))
        m_lensPointedAt = pointing(wanted);
}

void ZaveSession::openEditor(ZaveEditorTarget target) {
    setPresentedTool(std::nullopt);
    switch (target) {
    case ZaveEditorTarget::drone:
    case ZaveEditorTarget::progression: {
        const QString view = common::json::rawValue(target);
        editComposition([view](ZaveComposition& composition) { composition.harmony.view = view; });
        break;
    }
    case ZaveEditorTarget::strum:
    case ZaveEditorTarget::gate:
        setRhythmPane(common::json::rawValue(target));
        break;
    case ZaveEditorTarget::drums:
    case ZaveEditorTarget::click:
        // The rhythm screen keeps the pane it shows.
        break;
    }
    const bool onHarmony = target == ZaveEditorTarget::drone || target == ZaveEditorTarget::progression;
    navigate(onHarmony ? VTDestination::harmony : VTDestination::rhythm);
    setListeningCue(std::nullopt);
    setEditorJump(ZaveEditorJump{common::uuids::make(), target});
}

void ZaveSession::didDismissTool() {
    releaseKeyboard();
    VTSessionCore core = m_core;
    core.keyboard.heldNotes.clear();
    core.keyboard.isOpen = false;
    setCore(std::move(core));
    if (m_core.destination == VTDestination::harmony) {
        // A sheet closed over the harmony page gives the page its keyboard back.
        core = m_core;
        core.keyboard.placement = VTKeyboardPlacement::harmony;
        core.keyboard.isOpen = true;
        setCore(std::move(core));
    }
}

void ZaveSession::presentTool(ZaveTool tool) {
    setShowsStudentPanel(false);
    if (zavetools::usesMacWindow(tool) && openToolWindow) {
        prepareTool(tool);
        openToolWindow(tool);
        return;
    }
    // A tool window's screen acts in that window, not on the main window's sheet.
    if (showToolInUsedWindow && showToolInUsedWindow(tool))
        return;
    revertProgressionPreview();
    prepareTool(tool);
    setPresentedTool(tool);
}

void ZaveSession::revertProgressionPreview() {
    if (!m_progressionPreview)
        return;
    setProgressionPreview(std::nullopt);
    syncAudioConfiguration();
}

void ZaveSession::beginPracticeIdea(const std::optional<QString>& givenIdeaID, const QString& givenTitle) {
    if (!documentEditable())
        return;
    if (isStandIn(ZaveTool::practiceIdea)) {
        // No run is made for a practice screen that is not there yet.
        presentPracticeTool();
        return;
    }
    // Copies: the caller may pass a run's own idea and title, and pausing the timer replaces
    // the journal that holds them.
    const std::optional<QString> ideaID = givenIdeaID;
    const QString title = givenTitle;
    pausePracticeTimer();
    const std::optional<ZavePracticeIdea> idea = ideaID ? ZavePracticeIdea::inAll(*ideaID) : std::nullopt;
    QString chosen = !title.isEmpty() ? title : idea ? idea->title : QStringLiteral("My practice idea");
    if (idea && chosen == idea->title)
        chosen = QStringLiteral("My ") + chosen;

    ZavePracticeRun run;
    run.id = common::uuids::make();
    run.createdAt = m_clock.now();
    run.updatedAt = m_clock.now();
    if (idea) {
        run.ideaID = idea->id;
        run.sourceLabel = idea->title;
    }
    run.title = chosen;

    ZavePracticeJournal journal = m_practiceJournal;
    journal.sessions.insert(journal.sessions.begin(), run);
    setPracticeJournal(journal);
    journal.selectedID = run.id;
    setPracticeJournal(std::move(journal));

    if (ideaID && *ideaID == QLatin1String("free"))
        editComposition([](ZaveComposition& composition) { composition.harmony.droneIsSingleNote = true; });
    setPracticeMessage(std::nullopt);
    setShowsStudentPanel(false);

    presentPracticeTool();
}

void ZaveSession::presentPracticeTool() {
    setShowsStudentPanel(false);
    // The practice tool always opens as a sheet, never in a window of its own.
    revertProgressionPreview();
    prepareTool(ZaveTool::practiceIdea);
    setPresentedTool(ZaveTool::practiceIdea);
}
