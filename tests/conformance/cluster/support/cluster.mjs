// quorrel-server nodes on one PostgreSQL primary with a synchronous standby, shaped like
// QuorrelServer (start, stop, restart, dispose, operatorToken), so the conformance files run
// against a cluster unchanged. The nodes share one data folder (operator token, mail folder):
// they run on one machine. `nextNode()` hands each new client the next node in turn, so with
// three nodes a file's writer and listeners sit on different nodes.

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { QuorrelServer } from '../../support/server.mjs';
import { PostgresPair } from './postgres.mjs';

// The test's own configuration file (from `--config FILE` in `extraArgs`), and the other arguments.
function splitConfig(extraArgs) {
  const at = extraArgs.indexOf('--config');
  if (at < 0) return { config: '', args: extraArgs };
  return { config: readFileSync(extraArgs[at + 1], 'utf8'), args: extraArgs.filter((_, i) => i !== at && i !== at + 1) };
}

export class ClusterServer {
  // `nodes`: how many; `url(pg)`: their connection string (default: both servers, whichever
  // takes writes); `freshReads`: [cluster] fresh_reads.
  constructor(extraArgs = [], { nodes = 3, url = (pg) => pg.url(), freshReads = false } = {}) {
    this.extraArgs = extraArgs;
    this.urlOf = url;
    this.freshReads = freshReads;
    this.nodeCount = nodes;
    this.dataDir = mkdtempSync(join(tmpdir(), 'quorrel-cluster-'));
    this.nodes = [];
    this.turn = 0;
  }

  get port() { return this.nodes[0].port; }
  get url() { return this.nodes[0].url; }
  get log() { return this.nodes.map((node) => `--- ${node.name}\n${node.log}`).join('\n'); }

  operatorToken() { return readFileSync(join(this.dataDir, 'operator-token'), 'utf8').trim(); }

  nextNode() { return this.nodes[this.turn++ % this.nodes.length]; }

  // One more node on the cluster, started.
  async addNode() {
    const name = `nodo-${this.nodes.length + 1}`;
    const { config, args } = splitConfig(this.extraArgs);
    const file = join(this.dataDir, `${name}.toml`);
    writeFileSync(file, `${config}\n[storage]\nengine = "postgresql"\nurl = "${this.urlOf(this.pg)}"\n`
      + `[cluster]\nnode_id = "${name}"\nfresh_reads = ${this.freshReads}\n`);
    const node = new QuorrelServer([...args, '--config', file], this.dataDir);
    node.name = name;
    this.nodes.push(node);
    return node.start();
  }

  // `pg`: a primary and standby already running (the cluster then disposes of them too).
  async start(pg = null) {
    if (!this.pg) {
      this.pg = pg ?? await new PostgresPair().start();
      // One after the other: the first makes the operator token the others read.
      for (let i = 0; i < this.nodeCount; ++i) await this.addNode();
      return this;
    }
    for (const node of this.nodes) await node.start();
    return this;
  }

  // Stops every node; the first one's exit.
  async stop(signal = 'SIGTERM') {
    const exits = await Promise.all(this.nodes.map((node) => node.stop(signal)));
    return exits[0];
  }

  async restart(signal = 'SIGTERM') {
    await this.stop(signal);
    return this.start();
  }

  async dispose() {
    await this.stop();
    await this.pg?.dispose();
    rmSync(this.dataDir, { recursive: true, force: true });
  }
}
