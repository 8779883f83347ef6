#pragma once

#include "browser/BuscarNCMHelper.h"
#include "browser/DescricoesEmMemoria.h"
#include "browser/FonteNotas.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class BackgroundRead;
class Connection;
class SqlDataset;
class TecError;

// Velmora's data layer: the one connection to database `tec`, the tariff query `QTEC` behind
// the main grid (its current row is the browser's current tariff line), the convergence rates
// of the current year, and the installation's client code and station key.
class Tdm1 : public QObject, public FonteNotas
{
    Q_OBJECT
public:
    // Runs before each connect with start = (OpenPellaro is not "0"); ControleServidor by
    // default.
    using ServerControl = std::function<void(bool start)>;
    explicit Tdm1(QObject *parent = nullptr, ServerControl serverControl = {});
    ~Tdm1() override;

    QString CodigoCliente;
    QString ChaveEstacao;

    Connection &dbt_tec() override { return *m_dbt_tec; }
    SqlDataset &QTEC() override { return *m_QTEC; }
    SqlDataset &Query1() { return *m_Query1; }
    SqlDataset &Query2() { return *m_Query2; }

    // The connecting phase of the start-up: the identity values, the connection (with the
    // settings dialog after each failure, as long as the user saves and asks again), the
    // convergence rates and `QTEC` in the display scope. False when the tables could not be
    // opened; the user has been told why.
    bool DataModuleCreate(const QStringList &arguments);
    // The same without `QTEC`, which the program's start reads once the main window is on
    // screen (AbreTEC).
    bool Conecta(const QStringList &arguments);
    // `QTEC` in the display scope that `CORVANE` `Exibe` sets at start; false when it cannot be
    // read, the user told why.
    bool AbreTEC();
    // Starts reading `QTEC` in that scope on other connections (two for a large tariff), while
    // the main window is built and shown (after Conecta, or within it once connected when
    // LeTECAoConectar was called). AbreTEC, and everything else that reads
    // `QTEC` through this module, takes those rows, waiting for them if need be;
    // leituraTECConcluida() says when they are there.
    void IniciaLeituraTEC();
    void LeTECAoConectar() { m_leAoConectar = true; }
    // Whether that read is still under way.
    bool LendoTEC() const;
    // Whether it is done and its rows not taken yet: AbreTEC takes them without a wait.
    bool LeituraTECPronta() const;

    // Shows the settings dialog on its database page; true when the user saved and wants
    // another try. Tests replace the dialog.
    bool ConfiguraTEC();
    using Configurador = std::function<bool()>;
    static void SetConfigurador(Configurador configurador);

    // Changes the rows of `QTEC` to the positions LIKE `param` without refreshing the panels
    // once per row; callers refresh them afterwards (RedrawBotoes or a locate). When `param` is
    // the scope already loaded and table `tec` has not changed since (no update, no new
    // connection), the rows are not read again: only the current row goes back to the first,
    // as after a reload. When the new rows cannot be read, the old ones stay with their scope.
    void RecarregaEscopo(const QString &param);

    // The main window's description search (BuscaPorDescricao) over the tariff's descriptions
    // the program holds: `QTEC`'s own rows when they are the whole tariff, else every line's
    // description read once and again only after table `tec` changed. The lines found, in
    // tariff order.
    std::vector<LinhaTEC> BuscaDescricao(const QString &texto, bool inteira);
    // Moves `QTEC` to the first row whose cod is `linha.cod`, as a locate by cod does; straight
    // to the line's place when the search's notes tell it is that row. False when there is none.
    bool LocalizaLinha(const LinhaTEC &linha);
    // Whether the search has noted every line's words (done while the program is idle).
    bool DescricoesNotadas() const { return m_descricoes.indexada(); }

    // The first row whose position starts with `prefixo` (letter case respected), or the row
    // whose position equals it; moves the current row. False when there is none.
    bool LocalizaPosicao(const QString &prefixo, bool exata = false);

    // Opens the convergence rates of the current year; a year without its column counts as
    // empty rates.
    void AbreConvergencia();
    // The current year's convergence rate of a code; nothing when the code has no row.
    std::optional<QString> ValorConvergencia(const QString &conv) const override;

    // Asks the main window to refresh its panels from the current row of `QTEC`.
    void RedrawBotoes();

    // The station key of the command line: its third argument (after the program) when it is
    // not blank, untrimmed; else "0.0.0.0".
    static QString ChaveDaLinhaDeComando(const QStringList &arguments);

    // Hosted installations (database "sardivadb") remember the station's choices in table
    // `usuariomail`; `column` is "moeda" or "ricms". Anything else, and every error, is ignored.
    void AtualizaUsuarioMail(const QString &column, const QString &value);

    // Whether the server still answers on the open connection.
    bool ConexaoAtiva();

signals:
    // RedrawBotoes: the main window refreshes its panels, buttons and marks.
    void redesenhaBotoes();
    // The read IniciaLeituraTEC started is done (its rows not taken yet).
    void leituraTECConcluida();

private slots:
    void QTECAfterScroll();

private:
    void dbt_tecBeforeConnect(Connection &connection);
    // Connects, asking for other settings while it fails; false when the user gives up.
    bool ConectaComTentativas();
    void falhaAoAbrir(const TecError &e);
    void progresso(int passo, const QString &texto);
    QString AssinaturaTEC(bool *recente = nullptr);
    // The rows the search is decided on.
    void CarregaDescricoes();
    // Gives the search the grid's rows at once when they are the whole tariff.
    void NotaDescricoesDaGrade();
    QString EscopoInicial();
    // Takes the rows of the read IniciaLeituraTEC started, if any, into `QTEC`.
    void ConcluiLeituraTEC();
    bool PosicaoOrdenada();

    ServerControl m_serverControl;
    std::unique_ptr<Connection> m_dbt_tec;
    std::unique_ptr<SqlDataset> m_QTEC;
    std::unique_ptr<SqlDataset> m_Query1;
    std::unique_ptr<SqlDataset> m_Query2;
    QHash<int, QString> m_convergencia; // Cod -> the current year's rate
    // QTEC's positions are in text order (binary search); unknown until first needed, or
    // until the program is idle after the start.
    std::optional<bool> m_posicaoOrdenada;
    bool m_rolagemDesligada = false; // inside a scope reload
    QString m_assinaturaTEC;         // of table tec when QTEC was read; empty: read again
    std::unique_ptr<BackgroundRead> m_leituraTEC; // QTEC read on a second connection
    QString m_assinaturaLeitura;                  // of table tec when that read started
    bool m_leAoConectar = false;                  // Conecta starts that read
    DescricoesEmMemoria m_descricoes;
    std::unique_ptr<SqlDataset> m_linhasDescricoes; // when QTEC is not the whole tariff
    QString m_assinaturaDescricoes;                 // of table tec when those were read
};

// The single instance, created by the program block.
extern Tdm1 *dm1;

// Runs before every connection of the browser: the server control of the settings. An
// installation whose manager program is not there yet starts its server directly, so the
// browser works on its own.
void ControleServidor(bool iniciar);
