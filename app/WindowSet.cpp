#include "WindowSet.h"

#include "AnswersUnit6.h"
#include "CwDecoderUnit10.h"
#include "DashBoardUnit7.h"
#include "DataSampUnit2.h"
#include "FrameHub.h"
#include "FrameLogger.h"
#include "FramesUnit11.h"
#include "FreqPln2Unit5.h"
#include "FreqPlnUnit4.h"
#include "HandlerWiring.h"
#include "LaunchDUnit3.h"
#include "LegendUnit8.h"
#include "LogProgress.h"
#include "Platform.h"
#include "QuenlarUnit1.h"
#include "Unit9.h"

namespace quenlar {

namespace {
template<typename Form> void create(std::unique_ptr<Form> &owned, Form *&global)
{
    owned = std::make_unique<Form>();
    global = owned.get();
}

template<typename Form> void destroy(std::unique_ptr<Form> &owned, Form *&global)
{
    owned.reset();
    global = nullptr;
}

} // namespace

WindowSet::WindowSet()
{
    try {
        create(m_form1, Form1);
        create(m_form2, Form2);
        create(m_form3, Form3);
        create(m_form4, Form4);
        create(m_form5, Form5);
        create(m_form6, Form6);
        create(m_form7, Form7);
        create(m_form8, Form8);
        create(m_form9, Form9);
    } catch (...) {
        // No Form1 ... Form9 may be left naming a window that is gone.
        destroyWindows();
        throw;
    }
    connectWindows();
}

// What one window asks of another goes through a plain call, so that a
// failure reaches the handler that asked.
void WindowSet::connectWindows()
{
    m_form4->showRs13Plan = [plan = m_form5.get()] { showWindow(plan); };
    m_form5->showRs12Plan = [plan = m_form4.get()] { showWindow(plan); };
    m_form6->fileDateStep = [main = m_form1.get()] { main->Button6Click(); };

    // Every frame the windows show goes into the frame log, unless turned off.
    m_logger = std::make_unique<FrameLogger>(FrameHub::instance(), frameLogPath());
    m_logger->setEnabled(m_form1->loggingEveryFrame());
    m_form1->logEveryFrame = [logger = m_logger.get()](bool on) { logger->setEnabled(on); };
    const auto tell = [](const QString &message) { guarded([&] { platform().showError(message); }); };
    QObject::connect(m_logger.get(), &FrameLogger::refused, m_form1.get(), tell);
    QObject::connect(m_logger.get(), &FrameLogger::stopped, m_form1.get(), tell);
    QObject::connect(m_logger.get(), &FrameLogger::notFrames, m_form1.get(),
        [](const QString &message) { guarded([&] { platform().showMessage(message); }); });
    new LogProgress(*m_logger, m_logger.get()); // a long file's logging, which can be stopped

    // "To Panel" in the CW Decoder and Frames windows goes to the main window.
    FrameHub &hub = FrameHub::instance();
    hub.setPanelTaker([main = m_form1.get()](const PanelRequest &request) { main->takePanelRequest(request); });
    // A decoder's text pasted or imported: its frames that do not go into the
    // panel join the CW Decoder window's table, the window made if need be.
    QObject::connect(
        &hub, &FrameHub::textFrames, m_form1.get(), [](const std::vector<cw::Frame> &frames, const QString &source) {
            guarded([&] { TForm10::instance()->addFrames(frames, source); });
        });
}

WindowSet::~WindowSet()
{
    destroyWindows();
}

void WindowSet::destroyWindows() noexcept
{
    // What was handed to the frame log is written before the windows go.
    m_logger.reset();
    // The Data Sample window closes its player's device as it goes. The CW
    // Decoder and Frames windows exist only once they were first used.
    TForm11::destroyInstance();
    TForm10::destroyInstance();
    destroy(m_form9, Form9);
    destroy(m_form8, Form8);
    destroy(m_form7, Form7);
    destroy(m_form6, Form6);
    destroy(m_form5, Form5);
    destroy(m_form4, Form4);
    destroy(m_form3, Form3);
    destroy(m_form2, Form2);
    destroy(m_form1, Form1);
    // The frames of this set's files and decodes go with it.
    FrameHub &hub = FrameHub::instance();
    hub.setPanelTaker({});
    hub.reset();
}

void WindowSet::showMain()
{
    m_form1->show();
}

} // namespace quenlar
