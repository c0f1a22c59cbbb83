#pragma once
// The program's fixed set of nine windows, created once in table order and
// reachable through Form1 ... Form9 while the set lives; the CW Decoder
// window (Form10) is made on its first use and goes with the set. A test builds a
// fresh set and throws it away.

#include <memory>

class QObject;

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TForm9;

namespace quenlar {

class FrameLogger;

class WindowSet {
public:
    WindowSet();
    ~WindowSet();
    WindowSet(const WindowSet &) = delete;
    WindowSet &operator=(const WindowSet &) = delete;

    // The start of the event loop: the main window is shown.
    void showMain();

private:
    void connectWindows();
    void destroyWindows() noexcept;

    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
    std::unique_ptr<TForm4> m_form4;
    std::unique_ptr<TForm5> m_form5;
    std::unique_ptr<TForm6> m_form6;
    std::unique_ptr<TForm7> m_form7;
    std::unique_ptr<TForm8> m_form8;
    std::unique_ptr<TForm9> m_form9;
    // Every frame shown, into the station's frame log.
    std::unique_ptr<FrameLogger> m_logger;
};

} // namespace quenlar
