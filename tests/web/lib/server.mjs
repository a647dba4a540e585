// The sample server (promo-server) serving one folder on a free loopback port, for a test's
// pages. `stop()` ends it and waits for it.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

/// Starts `serverBinary --root root --port PORT` (0, the default, picks a free one; and
/// `extraArgs`, e.g. a --mount) and resolves once it listens, with its base address
/// ("http://127.0.0.1:PORT"). Rejects when it exits first or takes over 10 s.
export async function serveFolder(serverBinary, root, extraArgs = [], port = 0) {
  const scratch = mkdtempSync(join(tmpdir(), "ld-web-"));
  const portFile = join(scratch, "port");
  const child = spawn(serverBinary, ["--root", root, "--port", String(port), "--port-file", portFile, ...extraArgs], {
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  let exited = null;
  const exit = new Promise((resolve) => child.on("exit", (code, signal) => resolve((exited = { code, signal }))));
  const deadline = Date.now() + 10_000;
  while (!existsSync(portFile)) {
    if (exited) throw new Error(`promo-server exited (${JSON.stringify(exited)}): ${stderr.trim()}`);
    if (Date.now() > deadline) {
      child.kill("SIGTERM");
      throw new Error(`promo-server did not listen within 10 s: ${stderr.trim()}`);
    }
    await sleep(20);
  }
  const listening = Number(readFileSync(portFile, "utf8").trim());
  return {
    base: `http://127.0.0.1:${listening}`,
    port: listening,
    async stop() {
      if (!exited) child.kill("SIGTERM");
      await exit;
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}
