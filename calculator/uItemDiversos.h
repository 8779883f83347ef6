#pragma once

#include <QDialog>
#include <memory>

class TdmCalculo;
namespace Ui {
class TfrmItemDiversos;
}

// Enters a new debit of the open worksheet (Tag 1) or changes the current one (Tag 2, its
// description and value filled in). After each new debit it offers the next one.
class TfrmItemDiversos : public QDialog
{
    Q_OBJECT
public:
    TfrmItemDiversos(TdmCalculo &dm, int planilha, int tag, QWidget *parent = nullptr);
    ~TfrmItemDiversos() override;

signals:
    // A debit was written: the list's total is out of date.
    void gravado();

public slots:
    void btngravarClick();
    void sbBuscaClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void limpa();

    std::unique_ptr<Ui::TfrmItemDiversos> ui;
    TdmCalculo &m_dm;
    int m_planilha;
    int m_tag;
};
