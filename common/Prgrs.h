#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FPrgrs;
}

// The small progress window of the report export: "Página... i de N" over a bar.
class TFPrgrs : public QDialog
{
    Q_OBJECT

public:
    explicit TFPrgrs(QWidget *parent = nullptr);
    ~TFPrgrs() override;

    // Sets the bar up for count pages and shows the first page, without waiting for the
    // event loop.
    void start(int count);
    void showPage(int page, int count);
    void step();

private:
    std::unique_ptr<Ui::FPrgrs> ui;
};
