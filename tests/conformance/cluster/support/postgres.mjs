// A PostgreSQL primary with a synchronous standby for one test file: data folders and sockets
// under a temporary folder, free loopback ports, started and stopped by their own PIDs. initdb
// refuses to run as root, so as root every PostgreSQL program runs as the `postgres` user.

import { execFile, execFileSync } from 'node:child_process';
import { appendFileSync, chownSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const bin = process.env.QUORREL_PG_BIN ?? '/usr/lib/postgresql/15/bin';
const asRoot = process.getuid?.() === 0;

function commandFor(program, args) {
  return asRoot ? ['runuser', ['-u', 'postgres', '--', join(bin, program), ...args]] : [join(bin, program), args];
}

async function pg(program, args, options = {}) {
  const [command, fullArgs] = commandFor(program, args);
  return run(command, fullArgs, { timeout: 60_000, ...options });
}

// PostgreSQL runs detached from the test: a test that ends early (a failure, a timeout's SIGTERM)
// still stops the servers it started.
const running = new Set();
process.on('exit', () => {
  for (const dir of running) {
    const [command, args] = commandFor('pg_ctl', ['-D', dir, '-m', 'immediate', 'stop']);
    try { execFileSync(command, args, { stdio: 'ignore', timeout: 20_000 }); } catch { /* not running */ }
  }
});
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => process.exit(1));

export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Runs `check` until it gives a truthy value; `what` names it in the error after `timeoutMs`.
export async function waitFor(check, what, timeoutMs = 20_000, pauseMs = 50) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, pauseMs));
  }
}

function childrenOf(pid) {
  const children = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid) children.push(Number(entry));
    } catch { /* ended meanwhile */ }
  }
  return children;
}

class Instance {
  constructor(folder, name) {
    this.dir = join(folder, name);
    this.logFile = join(folder, `${name}.log`);
    this.port = 0;
  }

  async start() {
    running.add(this.dir);
    await pg('pg_ctl', ['-w', '-t', '60', '-D', this.dir, '-l', this.logFile, 'start']);
  }

  pid() { return Number(readFileSync(join(this.dir, 'postmaster.pid'), 'utf8').split('\n')[0]); }

  async stop(mode = 'fast') {
    await pg('pg_ctl', ['-w', '-t', '60', '-D', this.dir, '-m', mode, 'stop']).catch(() => {});
    running.delete(this.dir);
  }

  // kill -9 of the postmaster and every process it started.
  kill() {
    const pid = this.pid();
    const all = [pid, ...childrenOf(pid)];
    for (const p of all) { try { process.kill(p, 'SIGKILL'); } catch { /* gone */ } }
    return waitFor(() => all.every((p) => { try { process.kill(p, 0); return false; } catch { return true; } }),
      'the killed PostgreSQL processes to end');
  }

  async sql(query) {
    const { stdout } = await pg('psql', ['-X', '-A', '-t', '-h', '127.0.0.1', '-p', String(this.port), '-U', 'postgres',
      '-d', 'postgres', '-c', query]);
    return stdout.trim();
  }
}

export class PostgresPair {
  async start() {
    this.folder = mkdtempSync(join(tmpdir(), 'quorrel-pg-'));
    if (asRoot) {
      const { stdout } = await run('id', ['-u', 'postgres']);
      const { stdout: gid } = await run('id', ['-g', 'postgres']);
      chownSync(this.folder, Number(stdout), Number(gid));
    }
    this.primary = new Instance(this.folder, 'primary');
    this.standby = new Instance(this.folder, 'standby');
    // Small WAL segments: a pair takes some 40 MB of disk instead of 110.
    await pg('initdb', ['-D', this.primary.dir, '-A', 'trust', '-U', 'postgres', '--no-sync', '-E', 'UTF8',
      '--wal-segsize=1']);
    for (let attempt = 1; ; ++attempt) {
      this.primary.port = await freePort();
      this.standby.port = await freePort();
      appendFileSync(join(this.primary.dir, 'postgresql.conf'), [
        `port = ${this.primary.port}`, "listen_addresses = '127.0.0.1'", `unix_socket_directories = '${this.folder}'`,
        'wal_level = replica', 'max_wal_senders = 5', "synchronous_standby_names = 's1'", 'synchronous_commit = on',
        'max_connections = 100', 'shared_buffers = 32MB', "min_wal_size = '4MB'", "max_wal_size = '32MB'", '',
      ].join('\n'));
      try {
        await this.primary.start();
        break;
      } catch (error) {
        if (attempt === 5) throw error; // a port taken meanwhile: another pair
      }
    }
    await pg('pg_basebackup', ['-h', '127.0.0.1', '-p', String(this.primary.port), '-U', 'postgres', '-D',
      this.standby.dir, '-X', 'stream', '-R']);
    appendFileSync(join(this.standby.dir, 'postgresql.conf'), `port = ${this.standby.port}\n`);
    // pg_basebackup -R wrote its own primary_conninfo here; this one names the standby s1.
    appendFileSync(join(this.standby.dir, 'postgresql.auto.conf'),
      `primary_conninfo = 'host=127.0.0.1 port=${this.primary.port} user=postgres application_name=s1'\n`);
    await this.standby.start();
    await this.waitForSyncStandby();
    return this;
  }

  waitForSyncStandby() {
    return waitFor(async () => (await this.primary.sql(
      "SELECT count(*) FROM pg_stat_replication WHERE application_name = 's1' AND sync_state = 'sync'")) === '1',
    'the synchronous standby', 30_000);
  }

  // The nodes' connection string: both servers, whichever takes writes.
  url() {
    return `host=127.0.0.1,127.0.0.1 port=${this.primary.port},${this.standby.port} user=postgres dbname=postgres `
      + 'target_session_attrs=read-write connect_timeout=2';
  }

  // Through one port only (a proxy's in front of the primary).
  urlThrough(port) { return `host=127.0.0.1 port=${port} user=postgres dbname=postgres connect_timeout=2`; }

  // After the primary is gone: the standby takes writes. Alone, it waits for no other standby (a
  // failover manager does the same until a new standby has caught up).
  async promote() {
    await pg('pg_ctl', ['-w', '-D', this.standby.dir, 'promote']);
    await waitFor(async () => (await this.standby.sql('SELECT pg_is_in_recovery()')) === 'f', 'the promotion');
    await this.standby.sql("ALTER SYSTEM SET synchronous_standby_names = ''");
    await this.standby.sql('SELECT pg_reload_conf()');
  }

  // Backends of the primary whose COMMIT waits for the synchronous standby, and those waiting for
  // a lock (the head row, which a waiting commit holds).
  async waitingCommits() {
    return Number(await this.primary.sql("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'SyncRep'"));
  }

  async waitingForLocks() {
    return Number(await this.primary.sql("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"));
  }

  async dispose() {
    await this.standby.stop('immediate');
    await this.primary.stop('immediate');
    rmSync(this.folder, { recursive: true, force: true });
  }
}
