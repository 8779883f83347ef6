#pragma once

#include "browser/BuscaIndice.h"

#include <QDialog>
#include <QSet>
#include <memory>

namespace Ui {
class TfrmAbreRelIndice;
}
class Connection;

// The small print dialog of the index search: every listed line or only the selected ones, to
// the preview or, in mail mode, to the mail program.
class TfrmAbreRelIndice : public QDialog
{
    Q_OBJECT
public:
    // `selecionadas`: the indexes of the lines selected in the search's grid.
    TfrmAbreRelIndice(Connection &db, const QList<BuscaIndice::Linha> &linhas,
                      const QSet<int> &selecionadas, QWidget *parent = nullptr);
    ~TfrmAbreRelIndice() override;

    // Mail mode shows "E&mail" in place of "Im&primir".
    void SetEMAIL(bool email);

public slots:
    void ImprimirClick();

private:
    std::unique_ptr<Ui::TfrmAbreRelIndice> ui;
    Connection &m_db;
    const QList<BuscaIndice::Linha> &m_linhas;
    QSet<int> m_selecionadas;
    bool m_email = false;
};
