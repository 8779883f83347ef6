#pragma once

#include <QString>

// Per-user values that the programs kept in the registry: log-on start (XDG autostart entries)
// and the few other values (an ini file per key under the user's configuration folder).

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; without a trailing "/".
QString UserConfigFolder();
// The autostart entry of a program name: UserConfigFolder()/autostart/<name>.desktop.
QString AutostartFile(const QString &name);

// Starts `command` at log-on under `name`, replacing an earlier entry of that name. The command
// is a command line as the programs write it: a double-quoted program path, arguments after it.
// Throws TecError when the entry cannot be written or the name is no plain file name.
void DoAppToRun(const QString &name, const QString &command);
// Removes the log-on entry of `name` when there is one. Throws TecError when it cannot.
void DelAppFromRun(const QString &name);

// Value `value` of subkey `section` under `key`: UserConfigFolder()/<key>.conf, section
// [<section>]; the default when absent.
QString ReadUserValue(const QString &key, const QString &section, const QString &value,
                      const QString &defaultValue);
