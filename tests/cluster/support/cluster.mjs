// A cluster for one test file: a PostgreSQL primary with a synchronous standby, and quorrel-server
// nodes on it, each with its own data folder and port, started, killed and restarted by PID.

import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { QuorrelServer } from '../../conformance/support/server.mjs';
import { PostgresPair } from './postgres.mjs';

export class Cluster {
  // `options.config`: more TOML for every node; `options.nodes`: how many (3).
  async start({ nodes = 3, config = '' } = {}) {
    this.pg = await new PostgresPair().start();
    this.folder = mkdtempSync(join(tmpdir(), 'quorrel-cluster-'));
    this.nodes = [];
    for (let i = 0; i < nodes; ++i) this.nodes.push(this.newNode(`nodo-${i + 1}`, config));
    await Promise.all(this.nodes.map((node) => node.start()));
    return this;
  }

  newNode(name, config) {
    const file = join(this.folder, `${name}.toml`);
    writeFileSync(file, `${config}\n[storage]\nengine = "postgresql"\nurl = "${this.pg.url()}"\n`
      + `[cluster]\nnode_id = "${name}"\n`);
    const node = new QuorrelServer(['--config', file]);
    node.name = name;
    return node;
  }

  async dispose() {
    await Promise.all((this.nodes ?? []).map((node) => node.dispose()));
    await this.pg?.dispose();
    if (this.folder) rmSync(this.folder, { recursive: true, force: true });
  }
}
