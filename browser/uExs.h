#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmExs;
}
class SqlDataset;

// Picks one of the several tariff lines of a typed position: accepted with the chosen line as
// the current row of `linhas`.
class TfrmExs : public QDialog
{
    Q_OBJECT
public:
    TfrmExs(SqlDataset &linhas, QWidget *parent = nullptr);
    ~TfrmExs() override;

    // The font of a line by its kind: bold for 0, 1 and 50; red, maroon, blue or black.
    static void FonteDoTipo(int tipo, QFont &fonte, QColor &cor);

public slots:
    void Escolhe();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmExs> ui;
    SqlDataset &m_linhas;
};
