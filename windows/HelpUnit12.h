#pragma once
// TForm12, "Quenlar Help": the user's guide, the pages on decoding and on
// the frame log, built into the program so that they are there wherever it
// runs from. Made when first asked for (Help > Quenlar Help, F1).

#include <QWidget>
#include <memory>

namespace Ui {
class TForm12;
}

class TForm12 : public QWidget {
    Q_OBJECT
public:
    static TForm12 *instance();
    static void destroyInstance();

    explicit TForm12(QWidget *parent = nullptr);
    ~TForm12() override;

    // Public so that tests reach the controls.
    std::unique_ptr<Ui::TForm12> ui;

    // Shows a page: "using.md", "decoding.md", "frame-log.md".
    void showPage(const QString &page);
    QString shownPage() const;
};
