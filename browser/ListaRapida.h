#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <memory>

namespace Ui {
class TListaRapida;
}
class Connection;
class SqlDataset;
class Tdm1;

// The main window's quick lists of the current position, shown over the grid: the position
// with its subpositions and items, or the classification chain of the current item.
class TListaRapida : public QFrame
{
    Q_OBJECT
public:
    struct Item
    {
        QString posicao;
        QString descricao;
        int c = 0;
    };

    explicit TListaRapida(Tdm1 &dm, QWidget *parent = nullptr);
    ~TListaRapida() override;

    // From the current line on, the lines of its position, leaving out the lines of kind above
    // 3 that follow each; the current line stays where it is.
    static QList<Item> ListaPosicao(SqlDataset &qtec);
    // The headings and subheadings above the current line, the line itself and the items of
    // its position. Throws TecError.
    static QList<Item> ListaClassificada(Connection &db, const QString &posicao, int c);

    // Shows a list under its title.
    void Mostra(const QString &titulo, const QList<Item> &itens);
    const QList<Item> &Itens() const { return m_itens; }

public slots:
    void btnImprimeListaClick();
    void SpeedButton3Click();
    void Escolhe();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void imprime(bool email);

    std::unique_ptr<Ui::TListaRapida> ui;
    Tdm1 &m_dm;
    QList<Item> m_itens;
};
