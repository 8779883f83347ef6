#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Connection;
class SqlDataset;

// The programs' general connection to database `tec`, configured from the settings file before
// every connect, with one general-purpose query. Pellaro runs maintenance statements and
// records applied table versions through it; Velmora only creates it.
class TDMPrincipal : public QObject
{
    Q_OBJECT
public:
    // Runs before each connect with start = (OpenPellaro is not "0"); by default
    // serverControlFor(the running program).
    using ServerControl = std::function<void(bool start)>;

    explicit TDMPrincipal(QObject *parent = nullptr, ServerControl serverControl = {});

    // StartMySql, except inside Pellaro, which runs the server itself: there a start starts the
    // server when it does not run, and the stop branch is skipped (it would end Pellaro itself).
    static ServerControl serverControlFor(const QString &programName);
    ~TDMPrincipal() override;

    Connection &velmdb() { return *m_velmdb; }
    SqlDataset &Query() { return *m_query; }

    // Runs one statement on Query; `open` for statements that return rows (OPTIMIZE TABLE).
    // The query is closed afterwards. A failing statement throws TecError, and so does a
    // maintenance statement whose result rows report an error, so a step that did not run
    // never passes for one that did.
    void RunSQL(const QString &sql, bool open);
    // Records each "name=value" line under TABLEVERSIONS; lines without a name are skipped.
    void SaveTableVersions(const QStringList &lines);

private:
    void velmdbBeforeConnect(Connection &connection);

    ServerControl m_serverControl;
    std::unique_ptr<Connection> m_velmdb;
    std::unique_ptr<SqlDataset> m_query;
};

// Host, port, database and the deciphered login of section DATABASE, for every connection of
// the programs; the installation's own database and login when the settings name none. Throws
// TecError when the port is no port number.
void ConfiguraConexao(Connection &connection);

// Whether the connection's database is `nome`, without regard to case: the installations'
// server takes "TEC" for "tec", so how the settings spell the name never decides what a program
// shows or does.
bool BaseChamada(Connection &connection, const QString &nome);

// The program's instance: set by the first module created, cleared when it goes.
extern TDMPrincipal *DMPrincipal;
