// Media server under hostile local clients, which any local process can be:
// - resident memory while a request without the token announces 2e9 bytes of
//   body and sends a large part of it, and how much of it went out before
//   the answer came;
// - the time of a valid 1 MiB range request while another process keeps
//   idle and slow-header connections open (reopening those the server closes).
// Usage: node bench/media-hostile.mjs SERVER_BINARY
//        node bench/media-hostile.mjs hold PORT COUNT   (the other process)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const MiB = 1024 * 1024;
const postBytes = Number(process.env.MEDIA_HOSTILE_POST_MIB ?? 1024) * MiB;
const holderCounts = (process.env.MEDIA_HOSTILE_HOLDERS ?? '40,200').split(',').map(Number);
const requestsPerCount = Number(process.env.MEDIA_HOSTILE_REQUESTS ?? 12);
const answerWaitMs = Number(process.env.MEDIA_HOSTILE_WAIT_S ?? 60) * 1000;
const fileBytes = 64 * MiB;
const rangeBytes = MiB;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Half the connections stay silent; the other half send a request line and
// then one header line a second, never ending the head.
function holdConnections(port, count) {
  let connected = 0;
  let reopened = 0;
  const open = (slow, first) => {
    const socket = net.connect(port, '127.0.0.1');
    let ticker;
    socket.on('connect', () => {
      if (first && ++connected === count) console.log('ready');
      if (!slow) return;
      socket.write('GET /x HTTP/1.1\r\n');
      ticker = setInterval(() => socket.write('X-Slow: 1\r\n'), 1000);
    });
    socket.on('error', () => {});
    socket.on('close', () => {
      clearInterval(ticker);
      reopened++;
      setTimeout(() => open(slow, false), 10);
    });
  };
  for (let i = 0; i < count; i++) open(i % 2 === 1, true);
  // Connections beyond the listen queue of a server that stopped accepting
  // may never complete: go on after a while all the same.
  setTimeout(() => console.log('ready'), 3000);
  process.stdin.on('end', () => {
    console.log(`reopened ${reopened}`);
    process.exit(0);
  });
  process.stdin.resume();
}

function residentMiB(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const kib = (name) => Number(status.match(new RegExp(`${name}:\\s+(\\d+)`))[1]);
  return { now: kib('VmRSS') / 1024, peak: kib('VmHWM') / 1024 };
}

async function startServer(binary) {
  const server = spawn(binary, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const [line] = await readline
    .createInterface({ input: server.stdout })
    [Symbol.asyncIterator]()
    .next()
    .then((r) => [r.value]);
  const base = new URL(line.trim());
  return { server, base, port: Number(base.port) };
}

// Sends the head and 64 KiB of body, waits up to 2 s for an answer, then
// sends the rest as fast as the server takes it, until the whole body is
// out or the connection ends. (A client still writing when the server closes
// may see the reset before the answer, so the answer is looked for first.)
function hostilePost(port) {
  return new Promise((resolve) => {
    const started = Date.now();
    const socket = net.connect(port, '127.0.0.1');
    const chunk = Buffer.alloc(MiB, 'x');
    let sent = 0;
    let answer = null;
    const finish = (closed) => {
      socket.destroy();
      resolve({ sent, answer, closed });
    };
    const pump = (limit, then) => {
      while (answer === null && sent < limit) {
        sent += chunk.length;
        if (!socket.write(chunk)) return socket.once('drain', () => pump(limit, then));
      }
      then();
    };
    socket.on('connect', () => {
      socket.write(`POST /x HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Length: 2000000000\r\n\r\n`);
      socket.write(chunk.subarray(0, 64 * 1024));
      setTimeout(() => pump(postBytes, () => {}), 2000);
    });
    socket.on('data', (data) => {
      answer ??= {
        status: data.toString('latin1').slice(9, 12),
        bodyBytesSent: sent + 64 * 1024,
        seconds: (Date.now() - started) / 1000,
      };
    });
    socket.on('error', () => finish(true));
    socket.on('end', () => finish(true));
    setTimeout(() => finish(false), answerWaitMs * 2);
  });
}

function rangeRequest(base, file, offset) {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    const url = new URL(encodeURIComponent(file), base);
    const request = http.get(
      url,
      { agent: false, headers: { Range: `bytes=${offset}-${offset + rangeBytes - 1}` } },
      (response) => {
        let got = 0;
        response.on('data', (data) => (got += data.length));
        response.on('end', () =>
          resolve({ status: response.statusCode, got, ms: Number(process.hrtime.bigint() - started) / 1e6 }),
        );
      },
    );
    request.setTimeout(answerWaitMs, () => {
      request.destroy();
      resolve(null);
    });
    request.on('error', () => resolve(null));
  });
}

async function rangeTimes(base, file, holders) {
  let holder = null;
  if (holders > 0) {
    holder = spawn(process.execPath, [process.argv[1], 'hold', String(base.port), String(holders)], {
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    const lines = readline.createInterface({ input: holder.stdout })[Symbol.asyncIterator]();
    await lines.next();
    await sleep(500);
    holder.lines = lines;
  }
  const times = [];
  for (let i = 0; i < requestsPerCount; i++) {
    const offset = Math.floor((((i * 7919) % 97) / 97) * (fileBytes - rangeBytes));
    const answer = await rangeRequest(base, file, offset);
    if (!answer || answer.status !== 206 || answer.got !== rangeBytes) {
      times.push(null);
      break;
    }
    times.push(answer.ms);
    await sleep(1000); // so that the requests meet the holders' reconnections
  }
  let reopened = '';
  if (holder) {
    holder.stdin.end();
    for await (const line of holder.lines) if (line.startsWith('reopened')) reopened = line;
    await sleep(1000);
  }
  return { times, reopened };
}

async function main(binary) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'media-hostile-'));
  const file = path.join(work, 'clip.mp4');
  const { server, base, port } = await startServer(binary);
  try {
    fs.writeFileSync(file, Buffer.alloc(fileBytes, 7));

    const before = residentMiB(server.pid).now;
    let highest = before;
    const sampler = setInterval(() => (highest = Math.max(highest, residentMiB(server.pid).now)), 50);
    const post = await hostilePost(port);
    clearInterval(sampler);
    await sleep(1000);
    const after = residentMiB(server.pid);
    const answer = post.answer
      ? `${post.answer.status} after ${(post.answer.bodyBytesSent / MiB).toFixed(2)} MiB of body (${post.answer.seconds.toFixed(2)} s)`
      : `none (${(post.sent / MiB).toFixed(0)} MiB of body sent)`;
    console.log(
      `POST without token, Content-Length 2e9, up to ${postBytes / MiB} MiB of body: answer ${answer}; ` +
        `connection ${post.closed ? 'closed by the server' : 'still open'}`,
    );
    console.log(
      `  resident memory: before ${before.toFixed(0)} MiB, highest ${Math.max(highest, after.peak).toFixed(0)} MiB, ` +
        `1 s after ${after.now.toFixed(0)} MiB`,
    );

    for (const holders of [0, ...holderCounts]) {
      const { times, reopened } = await rangeTimes(base, file, holders);
      const answered = times.filter((t) => t !== null).sort((a, b) => a - b);
      const text = answered.length
        ? `median ${answered[Math.floor((answered.length - 1) / 2)].toFixed(1)} ms, highest ${answered.at(-1).toFixed(1)} ms`
        : '';
      const failed = times.includes(null) ? ` (a request had no answer within ${answerWaitMs / 1000} s)` : '';
      console.log(
        `1 MiB range with ${holders} idle/slow-header connections open: ${answered.length} answered, ${text}${failed}` +
          (reopened ? `; holder ${reopened} connections closed by the server` : ''),
      );
    }
  } finally {
    server.stdin.end();
    server.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

if (process.argv[2] === 'hold') holdConnections(Number(process.argv[3]), Number(process.argv[4]));
else await main(process.argv[2]);
