/*
 * Plays through a sink made by the sound module, passing its drained callback on as the signal.
 * open() must succeed before start(), suspend() or resume(), which use the sink unchecked; stop()
 * and processedUSecs() also work without one.
 */
#include "AudioOutput.h"

#include <QIODevice>

namespace quenlar {

namespace {

class ModuleOutput : public AudioOutput {
public:
    QString open(const PcmFormat &format) override
    {
        QString whyNot;
        SoundModule *module = soundModule(&whyNot);
        if (!module)
            return whyNot;
        m_sink = module->makeSink();
        m_sink->drained = [this] { emit drained(); };
        const QString why = m_sink->open(format);
        // A refused sink is dropped, so processedUSecs() reads 0 and stop() does nothing
        // afterwards.
        if (!why.isEmpty())
            m_sink.reset();
        return why;
    }
    QString start(QIODevice *source) override { return m_sink->start(source); }
    void suspend() override { m_sink->suspend(); }
    void resume() override { m_sink->resume(); }
    void stop() override
    {
        if (m_sink)
            m_sink->stop();
    }
    qint64 processedUSecs() const override { return m_sink ? m_sink->processedUSecs() : 0; }

private:
    std::unique_ptr<PcmSink> m_sink;
};

} // namespace

std::unique_ptr<AudioOutput> makeSinkOutput()
{
    return std::make_unique<ModuleOutput>();
}

} // namespace quenlar
