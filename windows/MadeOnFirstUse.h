#pragma once
// A window the program makes only when it is first asked for, and owns until
// the window set goes; where the rest of the program knows it by a global
// pointer (Form10), that pointer follows it.

#include <memory>
#include <utility>

namespace quenlar {

template<class Window> class MadeOnFirstUse {
public:
    explicit MadeOnFirstUse(Window **global = nullptr)
        : m_global(global)
    {
    }
    template<class... Args> Window *get(Args &&...args)
    {
        if (!m_made) {
            m_made = std::make_unique<Window>(std::forward<Args>(args)...);
            if (m_global)
                *m_global = m_made.get();
        }
        return m_made.get();
    }
    void reset()
    {
        m_made.reset();
        if (m_global)
            *m_global = nullptr;
    }

private:
    std::unique_ptr<Window> m_made;
    Window **m_global;
};

} // namespace quenlar
