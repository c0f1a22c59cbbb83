// The plot module: the frames plot with Qt Charts and Qt SVG behind it,
// loaded by the program the first time it shows a plot.
#include "FramePlotView.h"

#include <QtGlobal>

namespace quenlar {
namespace {

class Module : public PlotModule {
public:
    std::unique_ptr<FramePlot> makePlot(QWidget *parent) override
    {
        return std::make_unique<plot::FramePlotView>(parent);
    }
};

} // namespace
} // namespace quenlar

extern "C" Q_DECL_EXPORT quenlar::PlotModule *quenlarPlotModule()
{
    static quenlar::Module module;
    return &module;
}
