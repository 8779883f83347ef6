#pragma once

#include "browser/CorrelacaoNCM.h"

#include <QDialog>
#include <memory>

namespace Ui {
class FormCorrelacaoNCM;
}
class DatasetModel;
class QStandardItemModel;
class SqlDataset;
class Tdm1;

// The correlations of NCM codes between the editions of the code list: a code of an edition
// with the codes it came from and the codes it became; a double click walks to a related code.
class TFormCorrelacaoNCM : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCorrelacaoNCM(Tdm1 &dm, QWidget *parent = nullptr);
    ~TFormCorrelacaoNCM() override;

    // Puts a position of more than 3 characters into the code box and finds it.
    void SetNCM(const QString &posicao);
    // Loads the code list of an edition and goes to the first code starting with `posicao`;
    // false when there is none.
    bool LocalizaNCM(const QString &posicao, int ano);
    // The successors and the predecessors of a code of an edition into their lists.
    void LocalizarFilho(const QString &posicao, int ano);
    void LocalizarPai(const QString &posicao, int ano);

    // The chosen edition's year.
    int Ano() const;
    QString Codigo() const;
    const QList<CorrelacaoNCM::Relacionado> &Antecessores() const { return m_antecessores; }
    const QList<CorrelacaoNCM::Relacionado> &Sucessores() const { return m_sucessores; }

public slots:
    void btnLocalizarClick();
    void btnLimparClick();
    void btnImprimirClick();
    void btnEmailClick();
    void AntecessorDblClick(const QModelIndex &index);
    void SucessorDblClick(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void codigoMudou(int linha);
    void mostraRelacionados(QStandardItemModel &modelo,
                            const QList<CorrelacaoNCM::Relacionado> &lista);
    void vaiPara(const CorrelacaoNCM::Relacionado &r);
    void imprime(bool email);

    std::unique_ptr<Ui::FormCorrelacaoNCM> ui;
    Tdm1 &m_dm;
    std::unique_ptr<SqlDataset> m_qOrigem;
    DatasetModel *m_modelo = nullptr;                   // owned by the window
    QStandardItemModel *m_antecessoresModelo = nullptr; // owned by the window
    QStandardItemModel *m_sucessoresModelo = nullptr;   // owned by the window
    QList<CorrelacaoNCM::Relacionado> m_antecessores, m_sucessores;
    int m_anoCarregado = 0;
    bool m_carregando = false;
};
