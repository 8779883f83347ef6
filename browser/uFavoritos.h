#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

namespace Ui {
class TfrmFavoritos;
}
class Connection;
class DatasetModel;
class SqlDataset;
class Tdm1;

// The user's favourites: tariff lines kept per station key and client code in `favoritos`.
namespace Favoritos {

// A NALADI code of one or two characters is shown after the position's first seven.
QString NaladiExibida(const QString &posicao, const QString &naladi);
// The import duty to show: II without a convergence code; with one, the year's rate (OBSEX
// when that is blank), empty when the code has no rate.
QString IiExibido(const Tdm1 &dm, const QString &ii, const QString &conv, const QString &obsex);
// What the grids show in the II column: the `_ii` rule when the convergence code has a rate,
// else the line's own II.
QString IiDaGrade(const Tdm1 &dm, const QString &ii, const QString &conv, const QString &obsex);
// The scope pattern of the main grid for going to a position: `Exibe` 0 the chapter, 1 the
// heading, anything else the whole tariff.
QString PadraoEscopo(int exibe, const QString &posicao);

// Adds a line to the list of a station key and client code. Throws TecError.
void Adiciona(Connection &db, int c, const QString &posicao, const QString &ip,
              const QString &cliente);
// Removes one favourite row of the line from that list. Throws TecError.
void Exclui(Connection &db, int c, const QString &ip, const QString &cliente);
// The main window's insert: refused (false) when the station key already has the line, under
// any client code. Throws TecError.
bool AdicionaDaTEC(Connection &db, int c, const QString &posicao, const QString &ip,
                   const QString &cliente);

} // namespace Favoritos

// The favourites window: the list with the main rates; adds a typed position, removes a
// line, takes the main window to a line, and prints or mails the list.
class TfrmFavoritos : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFavoritos(Tdm1 &dm, QWidget *parent = nullptr);
    ~TfrmFavoritos() override;

    SqlDataset &qFavoritos() { return *m_qFavoritos; }

    // Whether the displayed list holds the line.
    bool NaLista(int c);
    // Adds a line of the typed position, or tells why not ("Posição já cadastrada!").
    void AdicionaLinha(int c, const QString &posicao);

    // Replaces the position dialog (tests type through it); returns the previous one.
    using PerguntaPosicao = std::function<QString(QWidget *parent)>;
    static PerguntaPosicao SetPerguntaPosicao(PerguntaPosicao pergunta);

public slots:
    void btnAdicionarClick();
    void btnExcluirClick();
    void btnIrClick();
    void btnImprimirClick();
    void btnEmailClick();
    void btnAjudaClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montaColunas();
    void atualiza();
    void imprime(bool email);
    template <typename F> void protegido(F &&acao);

    std::unique_ptr<Ui::TfrmFavoritos> ui;
    Tdm1 &m_dm;
    std::unique_ptr<SqlDataset> m_qFavoritos;
    std::unique_ptr<SqlDataset> m_linhas; // the tariff lines of a typed position
    // Declared after the dataset it shows: the grid loses its model before the rows go.
    std::unique_ptr<DatasetModel> m_model;
};
