#include "WindowSet.h"

#include "AnswersUnit6.h"
#include "CwDecoderUnit10.h"
#include "DashBoardUnit7.h"
#include "DataSampUnit2.h"
#include "FrameHub.h"
#include "FramesUnit11.h"
#include "FreqPln2Unit5.h"
#include "FreqPlnUnit4.h"
#include "HandlerWiring.h"
#include "LaunchDUnit3.h"
#include "LegendUnit8.h"
#include "QuenlarUnit1.h"
#include "Unit9.h"

namespace quenlar {

WindowSet::WindowSet()
{
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    Form5 = new TForm5;
    Form6 = new TForm6;
    Form7 = new TForm7;
    Form8 = new TForm8;
    Form9 = new TForm9;

    // "To Panel" in the CW Decoder and Frames windows goes to the main window.
    FrameHub &hub = FrameHub::instance();
    hub.setPanelTaker([](const PanelRequest &request) { Form1->takePanelRequest(request); });
    // A decoder's text pasted or imported: its frames that do not go into the
    // panel join the CW Decoder window's table, the window made if need be.
    QObject::connect(&hub, &FrameHub::textFrames, Form1,
        [](const std::vector<cw::Frame> &frames, const QString &source) {
            guarded([&] { TForm10::instance()->addFrames(frames, source); });
        });
}

template<typename Form> static void destroy(Form *&form)
{
    delete form;
    form = nullptr;
}

WindowSet::~WindowSet()
{
    // The Data Sample window closes its player's device as it goes. The CW
    // Decoder and Frames windows exist only once they were first used.
    destroy(Form11);
    destroy(Form10);
    destroy(Form9);
    destroy(Form8);
    destroy(Form7);
    destroy(Form6);
    destroy(Form5);
    destroy(Form4);
    destroy(Form3);
    destroy(Form2);
    destroy(Form1);
    // The frames of this set's files and decodes go with it.
    FrameHub &hub = FrameHub::instance();
    hub.setPanelTaker({});
    hub.reset();
}

void WindowSet::showMain()
{
    Form1->show();
}

} // namespace quenlar
