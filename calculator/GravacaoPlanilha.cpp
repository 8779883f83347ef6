#include "calculator/GravacaoPlanilha.h"

#include "calculator/TabelasPlanilha.h"
#include "calculator/TravaPlanilha.h"
#include "calculator/uDMCalculo.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"

#include <QSqlQuery>

namespace GravacaoPlanilha {

namespace {

// One kind of worksheet row: its working and saved table, the column holding the worksheet's
// id, the station column, and its own number.
struct Tabela
{
    const char *trabalho;
    const char *gravada;
    const QStringList &(*colunas)();
    const char *planilha;
    const char *ip;
    const char *numero; // nullptr for the header
    const char *ordem;  // the order new numbers are given in
    TdmCalculo::Contador contador;
};

// Debits and additions are written, deleted and renumbered before their header, so a header
// always stands for whole rows.
const Tabela kDebitos{
    "debitoatual", "debito",        &TabelasPlanilha::ColunasDebito, "Planilha", "ip",
    "id",          "Descricao, id", TdmCalculo::Contador::Diversos};
const Tabela kItens{"itematual", "item",     &TabelasPlanilha::ColunasItem, "PLANILHA", "IP",
                    "ID",        "ITEM, ID", TdmCalculo::Contador::Item};
const Tabela kCabecalho{"planilhatual", "planilha", &TabelasPlanilha::ColunasCabecalho, "ID", "IP",
                        nullptr,        nullptr,    TdmCalculo::Contador::Planilha};

QString nome(const QString &n)
{
    return QLatin1Char('`') + n + QLatin1Char('`');
}

QString nome(const char *n)
{
    return nome(QString::fromLatin1(n));
}

// The statements that change rows, numbered for the observer.
class Passos
{
public:
    Passos(Connection &connection, const Passo &antes) : m_connection(connection), m_antes(antes) {}
    int execute(const QString &sql, const QVariantList &valores)
    {
        if (m_antes)
            m_antes(m_numero);
        ++m_numero;
        return m_connection.execute(sql, valores);
    }

private:
    Connection &m_connection;
    const Passo &m_antes;
    int m_numero = 0;
};

qint64 conta(Connection &c, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q = c.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    c.exec(q);
    return q.next() ? q.value(0).toLongLong() : 0;
}

QString ocupada(const QString &codigo)
{
    return QStringLiteral("A planilha %1 está sendo aberta ou gravada em outra estação. Tente de "
                          "novo em instantes.")
        .arg(codigo);
}

// Deletes the rows of worksheet `id` of the client, from every station; the header last.
void apagaGravada(Passos &passos, const QString &cliente, int id)
{
    for (const Tabela *t : {&kDebitos, &kItens, &kCabecalho})
        passos.execute(QStringLiteral("DELETE FROM %1 WHERE `CLIENTE` = ? AND %2 = ?")
                           .arg(nome(t->gravada), nome(t->planilha)),
                       {cliente, id});
}

// The new rows, written under -id by this station, take the worksheet's id; the header last.
void assume(Passos &passos, const QString &cliente, const QString &ip, int id,
            const QString &codigo)
{
    for (const Tabela *t : {&kDebitos, &kItens}) {
        passos.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE `CLIENTE` = ? AND %3 = ? AND "
                                      "%2 = ?")
                           .arg(nome(t->gravada), nome(t->planilha), nome(t->ip)),
                       {id, cliente, ip, -id});
    }
    passos.execute(
        QStringLiteral("UPDATE `planilha` SET `ID` = ?, `CODIGO` = ? WHERE `CLIENTE` = ? "
                       "AND `IP` = ? AND `ID` = ?"),
        {id, codigo, cliente, ip, -id});
}

// Rows of an unfinished save that never got their header.
void descartaNovas(Passos &passos, const QString &cliente, const QString &ip, int id)
{
    for (const Tabela *t : {&kDebitos, &kItens})
        passos.execute(QStringLiteral("DELETE FROM %1 WHERE `CLIENTE` = ? AND %2 = ? AND %3 = ?")
                           .arg(nome(t->gravada), nome(t->ip), nome(t->planilha)),
                       {cliente, ip, -id});
}

} // namespace

QString sqlTabela()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS `gravacaopendente` ("
                          "`CLIENTE` VARCHAR(10) NULL, `IP` VARCHAR(20) NULL, "
                          "`PLANILHA` INT NULL, `DESTINO` INT NULL, `CODIGO` VARCHAR(10) NULL, "
                          "`FASE` INT NULL, `INICIO` DATETIME NULL, "
                          "KEY `gravacaopendente_estacao` (`CLIENTE`, `IP`)"
                          ") ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci");
}

std::optional<Pendente> pendente(Connection &c, const QString &cliente, const QString &ip)
{
    QSqlQuery q = c.prepare(QStringLiteral(
        "SELECT PLANILHA, DESTINO, CODIGO, FASE FROM gravacaopendente WHERE CLIENTE = ? AND IP = "
        "? ORDER BY INICIO DESC LIMIT 1"));
    q.addBindValue(cliente);
    q.addBindValue(ip);
    c.exec(q);
    if (!q.next())
        return std::nullopt;
    return Pendente{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                    q.value(3).toInt() == 1};
}

bool conclui(Connection &c, const QString &cliente, const QString &ip, const Pendente &p,
             const Passo &antes)
{
    const TravaPlanilha trava(c, p.codigo);
    if (!trava.obtida())
        throw TecError(ocupada(p.codigo));
    Passos passos(c, antes);
    const int id = p.idGravado;
    const bool cabecalhoNovo =
        conta(c,
              QStringLiteral("SELECT COUNT(*) FROM planilha WHERE CLIENTE = ? AND IP = ? AND ID "
                             "= ?"),
              {cliente, ip, -id}) > 0;
    if (cabecalhoNovo) {
        // The earlier copy's header goes last, so while it stands its rows may still be there.
        if (conta(c, QStringLiteral("SELECT COUNT(*) FROM planilha WHERE CLIENTE = ? AND ID = ?"),
                  {cliente, id}) > 0)
            apagaGravada(passos, cliente, id);
        assume(passos, cliente, ip, id, p.codigo);
        return true;
    }
    if (p.completa)
        return true; // the new header had already taken the worksheet's id
    descartaNovas(passos, cliente, ip, id);
    return false;
}

void esquece(Connection &c, const QString &cliente, const QString &ip)
{
    c.execute(QStringLiteral("DELETE FROM gravacaopendente WHERE CLIENTE = ? AND IP = ?"),
              {cliente, ip});
}

namespace {
void escreve(TdmCalculo &dm, Passos &passos, const Pedido &pedido, const qint64 primeiro[2]);
}

void grava(TdmCalculo &dm, const Pedido &pedido, const Passo &antes)
{
    Connection &c = dm.dbt_Calc();
    const QString cliente = dm.Cliente();
    const QString ip = dm.IP();
    if (pedido.idGravado <= 0)
        throw TecError(QStringLiteral("Número de planilha inválido: %1").arg(pedido.idGravado));

    if (const auto anterior = pendente(c, cliente, ip)) {
        conclui(c, cliente, ip, *anterior);
        esquece(c, cliente, ip);
    }
    // Held until the new rows have taken the saved ones' place: another station opening the
    // worksheet meanwhile waits and finds it whole.
    const TravaPlanilha trava(c, pedido.codigo);
    if (!trava.obtida())
        throw TecError(ocupada(pedido.codigo));
    if (conta(c,
              QStringLiteral("SELECT COUNT(*) FROM planilhatual WHERE CLIENTE = ? AND IP = ? AND "
                             "ID = ?"),
              {cliente, ip, pedido.idTrabalho}) != 1)
        throw TecError(QStringLiteral("A cópia de trabalho da planilha %1 não foi encontrada.")
                           .arg(pedido.codigo));

    // New numbers are taken before anything is written; a save cut off only leaves gaps.
    qint64 primeiro[2] = {0, 0};
    if (pedido.novosNumeros) {
        int i = 0;
        for (const Tabela *t : {&kDebitos, &kItens}) {
            const qint64 linhas =
                conta(c,
                      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE `CLIENTE` = ? AND %2 = ? AND "
                                     "%3 = ?")
                          .arg(nome(t->trabalho), nome(t->ip), nome(t->planilha)),
                      {cliente, ip, pedido.idTrabalho});
            if (linhas > 0)
                primeiro[i] = dm.ReservaContadores(t->contador, int(linhas));
            ++i;
        }
    }

    Passos passos(c, antes);
    try {
        escreve(dm, passos, pedido, primeiro);
    } catch (const TecError &) {
        // Finish what can be finished now: a save whose new rows are whole completes, one whose
        // rows are not is undone. Either way the saved worksheet is whole again. When even
        // that fails the mark stays for the next start.
        try {
            if (const auto feita = pendente(c, cliente, ip)) {
                const bool nova = conclui(c, cliente, ip, *feita);
                esquece(c, cliente, ip);
                if (nova)
                    return;
            }
        } catch (const TecError &) {
        }
        throw;
    }
}

namespace {

void escreve(TdmCalculo &dm, Passos &passos, const Pedido &pedido, const qint64 primeiro[2])
{
    const QString cliente = dm.Cliente();
    const QString ip = dm.IP();
    passos.execute(QStringLiteral("INSERT INTO gravacaopendente (CLIENTE, IP, PLANILHA, DESTINO, "
                                  "CODIGO, FASE, INICIO) VALUES (?, ?, ?, ?, ?, 0, NOW())"),
                   {cliente, ip, pedido.idTrabalho, pedido.idGravado, pedido.codigo});

    const int provisorio = -pedido.idGravado;
    int i = 0;
    for (const Tabela *t : {&kDebitos, &kItens, &kCabecalho}) {
        QStringList proprias{QLatin1String(t->planilha)};
        if (t == &kCabecalho)
            proprias << QStringLiteral("CODIGO");
        const bool renumera = pedido.novosNumeros && t->numero;
        if (renumera)
            proprias << QLatin1String(t->numero);
        QStringList colunas;
        for (const QString &coluna :
             dm.ColunasComuns(QLatin1String(t->trabalho), QLatin1String(t->gravada), t->colunas()))
            if (!proprias.contains(coluna, Qt::CaseInsensitive))
                colunas << nome(coluna);
        const QString lista = colunas.join(QStringLiteral(", "));

        QString destino = lista + QStringLiteral(", ") + nome(t->planilha) +
                          QStringLiteral(", `CLIENTE`, ") + nome(t->ip);
        QString origem = lista + QStringLiteral(", ?, ?, ?");
        QVariantList valores{provisorio, cliente, ip};
        if (t == &kCabecalho) {
            destino += QStringLiteral(", `CODIGO`");
            origem += QStringLiteral(", NULL"); // hidden from lookups by code until it is whole
        }
        if (renumera) {
            destino += QStringLiteral(", ") + nome(t->numero);
            origem += QStringLiteral(", ? + ROW_NUMBER() OVER (ORDER BY %1) - 1")
                          .arg(QLatin1String(t->ordem));
            valores << primeiro[i];
        }
        valores << cliente << ip << pedido.idTrabalho;
        passos.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE `CLIENTE` = ? "
                                      "AND %5 = ? AND %6 = ?")
                           .arg(nome(t->gravada), destino, origem, nome(t->trabalho), nome(t->ip),
                                nome(t->planilha)),
                       valores);
        ++i;
    }
    passos.execute(QStringLiteral("UPDATE gravacaopendente SET FASE = 1 WHERE CLIENTE = ? AND IP = "
                                  "?"),
                   {cliente, ip});

    apagaGravada(passos, cliente, pedido.idGravado);
    assume(passos, cliente, ip, pedido.idGravado, pedido.codigo);
    passos.execute(QStringLiteral("DELETE FROM gravacaopendente WHERE CLIENTE = ? AND IP = ?"),
                   {cliente, ip});
}

} // namespace

} // namespace GravacaoPlanilha
