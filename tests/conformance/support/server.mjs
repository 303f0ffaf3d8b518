// A real quorrel-server for one test file: its own temporary data folder, a free port, stopped
// (or killed) and started again on the same folder and port. With QUORREL_TEST_NODES set, the
// files run against that many nodes of a cluster on PostgreSQL instead (cluster/).

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const serverPath = process.env.QUORREL_SERVER;
const listeningLine = /quorrel-server listening on http:\/\/([^\s:]+):(\d+)/;

export class QuorrelServer {
  // `extraArgs` go to every start (e.g. ['--config', file]). The SDK is tried on paths of the
  // tests' own, so any signed-in user may read and write: the access mode is asked for by name.
  // `dataDir`: a folder to use (and leave) instead of a temporary one of its own.
  constructor(extraArgs = [], dataDir = null) {
    this.extraArgs = ['--access', 'permissive', ...extraArgs];
    if (!serverPath) throw new Error('QUORREL_SERVER must name the quorrel-server program');
    this.ownsDataDir = !dataDir;
    this.dataDir = dataDir ?? mkdtempSync(join(tmpdir(), 'quorrel-conformance-'));
    this.port = 0;
    this.process = null;
    this.log = '';
  }

  get url() { return `http://127.0.0.1:${this.port}`; }

  operatorToken() { return readFileSync(join(this.dataDir, 'operator-token'), 'utf8').trim(); }

  // Starts the server and resolves once it accepts connections. The first start picks a free
  // port; later starts reuse it, so clients reconnect to the same address.
  start() {
    const child = spawn(serverPath, ['--listen', `127.0.0.1:${this.port}`, '--data', this.dataDir, ...this.extraArgs],
      { stdio: ['ignore', 'ignore', 'pipe'] });
    this.process = child;
    return new Promise((resolve, reject) => {
      let seen = '';
      const onExit = (code, signal) =>
        reject(new Error(`quorrel-server exited before listening (${code ?? signal}):\n${seen}`));
      child.once('exit', onExit);
      child.stderr.setEncoding('utf8');
      child.stderr.on('data', (text) => {
        this.log += text;
        if (seen === null) return;
        seen += text;
        const match = seen.match(listeningLine);
        if (match) {
          seen = null;
          child.off('exit', onExit);
          this.port = Number(match[2]);
          resolve(this);
        }
      });
    });
  }

  // SIGTERM (a graceful stop) by default; SIGKILL for a crash.
  async stop(signal = 'SIGTERM') {
    const child = this.process;
    if (!child || child.exitCode !== null || child.signalCode !== null) return;
    const exited = new Promise((resolve) => child.once('exit', (code, sig) => resolve({ code, signal: sig })));
    child.kill(signal);
    this.process = null;
    return exited;
  }

  async restart(signal = 'SIGTERM') {
    await this.stop(signal);
    return this.start();
  }

  async dispose() {
    await this.stop();
    if (this.ownsDataDir) rmSync(this.dataDir, { recursive: true, force: true });
  }
}

const clusterNodes = Number(process.env.QUORREL_TEST_NODES ?? 0);

// The server a test file uses (not started): one process, or a cluster's nodes.
export async function newServer(extraArgs = []) {
  if (clusterNodes > 0) {
    const { ClusterServer } = await import('../cluster/support/cluster.mjs');
    // Across nodes a client reads another's acknowledged write at once only with fresh reads.
    return new ClusterServer(extraArgs, { nodes: clusterNodes, freshReads: clusterNodes > 1 });
  }
  return new QuorrelServer(extraArgs);
}

export async function startServer(extraArgs = []) {
  return (await newServer(extraArgs)).start();
}

// A REST call as the operator (bypasses the rules), for setting up and checking data.
export async function operatorRest(server, method, path, body) {
  const response = await fetch(`${server.url}${path}.json`, {
    method,
    headers: { Authorization: `Bearer ${server.operatorToken()}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${path} answered ${response.status}: ${text}`);
  return JSON.parse(text);
}
