// The live view's page: draws each snapshot the simulator streams, and sends
// the user's actions back, which the simulator applies at the next bus call.
"use strict";

// The token comes in the address's fragment, which the browser never sends, and goes
// only in the X-Vela-Token header of this page's own requests: no cookie carries it
// to the other servers of this machine.
const token = new URLSearchParams(location.hash.slice(1)).get("token") || "";
const withToken = { "X-Vela-Token": token };
const plotSeconds = 10;
const history = new Map();  // slave position -> [{t, position, velocity}]
let layout = "";            // the slaves the cards were built for

const byId = (id) => document.getElementById(id);

function element(tag, attributes = {}, text = "") {
  const made = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  if (text) made.textContent = text;
  return made;
}

function say(text) { byId("message").textContent = text; }

async function act(fields) {
  const body = new URLSearchParams(fields);
  try {
    const response = await fetch("action", { method: "POST", headers: withToken, body });
    say(response.ok ? "" : (await response.text()).trim());
  } catch (failure) {
    say("the action did not reach the program: " + failure);
  }
}

function lamp(id, label, kind = "") {
  const wrap = element("span");
  wrap.append(element("span", { id, class: ("lamp " + kind).trim() }), " " + label);
  return wrap;
}

function button(id, label, onClick) {
  const made = element("button", { id }, label);
  made.addEventListener("click", onClick);
  return made;
}

function buildSlave(slave) {
  const p = "slave-" + slave.position;
  const card = element("section", { id: p, class: "slave" });
  card.append(element("h2", {}, `${slave.position}: ${slave.name} (${slave.model})`));
  const lamps = element("div", { class: "lamps" });
  lamps.append(lamp(p + "-answers", "answers"));
  if (slave.axis) {
    for (const [key, label] of [["servo", "servo"], ["ready", "ready"], ["homed", "homed"], ["moving", "moving"]])
      lamps.append(lamp(`${p}-${key}`, label));
    lamps.append(lamp(p + "-error", "error", "alarm"));
    lamps.append(lamp(p + "-limit_negative", "limit −", "alarm"));
    lamps.append(lamp(p + "-limit_positive", "limit +", "alarm"));
  }
  card.append(lamps);
  if (slave.axis) {
    card.append(element("div", { id: p + "-values", class: "values" }));
    card.append(element("canvas", { id: p + "-plot", width: 420, height: 110 }));
  }
  const inputs = element("div", { class: "points" });
  inputs.append("in ");
  slave.inputs.forEach((_, i) => {
    const name = slave.input_prefix + (i + 1);
    const point = button(`${p}-input-${i + 1}`, String(i + 1), () => {
      const on = point.classList.contains("on");
      act({ action: "set_state", slave: slave.position, name, value: on ? 0 : 1 });
    });
    point.className = "point";
    point.title = name + ": click to toggle";
    inputs.append(point);
  });
  card.append(inputs);
  const outputs = element("div", { class: "points" });
  outputs.append("out ");
  slave.outputs.forEach((_, i) => outputs.append(element("span", { id: `${p}-output-${i + 1}`, class: "point" }, String(i + 1))));
  card.append(outputs);
  card.append(element("ul", { id: p + "-faults", class: "faults" }));

  const controls = element("div", { class: "controls" });
  if (slave.fault_choices.length > 0) {
    const choice = element("select", { id: p + "-fault" });
    for (const name of slave.fault_choices) choice.append(element("option", { value: name }, name));
    controls.append(choice);
    let logText = null;
    if (slave.has_alarms) {
      logText = element("input", { id: p + "-log-text", placeholder: "log text", maxlength: 255 });
      controls.append(logText);
    }
    controls.append(button(p + "-raise", slave.has_alarms ? "Raise alarm" : "Raise fault", () => {
      const fields = { action: slave.has_alarms ? "raise_alarm" : "raise_fault", slave: slave.position, name: choice.value };
      if (logText && logText.value) fields.log_text = logText.value;
      act(fields);
    }));
    controls.append(button(p + "-clear", "Clear faults", () => act({ action: "clear_faults", slave: slave.position })));
  }
  if (slave.axis) {
    controls.append(button(p + "-hit-negative", "Hit limit −", () => act({ action: "hit_limit", slave: slave.position, value: "negative" })));
    controls.append(button(p + "-hit-positive", "Hit limit +", () => act({ action: "hit_limit", slave: slave.position, value: "positive" })));
  }
  const answers = button(p + "-toggle-answers", "Stop answering", () =>
    act({ action: "answers", slave: slave.position, value: answers.dataset.answers === "1" ? "false" : "true" }));
  controls.append(answers);
  card.append(controls);
  return card;
}

function setLamp(id, on) {
  const found = byId(id);
  if (found) found.classList.toggle("on", Boolean(on));
}

function number(value) { return Number(value).toFixed(1); }

function drawPlot(canvas, points) {
  const context = canvas.getContext("2d");
  context.clearRect(0, 0, canvas.width, canvas.height);
  if (points.length < 2) return;
  const end = points[points.length - 1].t;
  const start = end - plotSeconds * 1000;
  for (const [key, colour] of [["position", "#1565c0"], ["velocity", "#ef6c00"]]) {
    const values = points.map((point) => point[key]);
    let low = Math.min(...values), high = Math.max(...values);
    if (high - low < 1e-9) { low -= 1; high += 1; }
    context.strokeStyle = colour;
    context.beginPath();
    points.forEach((point, i) => {
      const x = ((point.t - start) / (end - start || 1)) * canvas.width;
      const y = canvas.height - 4 - ((point[key] - low) / (high - low)) * (canvas.height - 8);
      if (i === 0) context.moveTo(x, y); else context.lineTo(x, y);
    });
    context.stroke();
  }
  context.fillStyle = "#1565c0";
  context.fillText("position", 6, 12);
  context.fillStyle = "#ef6c00";
  context.fillText("velocity", 60, 12);
}

function updateSlave(slave, nowMs) {
  const p = "slave-" + slave.position;
  byId(p).classList.toggle("silent", !slave.answers);
  setLamp(p + "-answers", slave.answers);
  const answers = byId(p + "-toggle-answers");
  answers.dataset.answers = slave.answers ? "1" : "0";
  answers.textContent = slave.answers ? "Stop answering" : "Answer again";
  if (slave.axis) {
    for (const key of ["servo", "ready", "homed", "moving", "error", "limit_negative", "limit_positive"])
      setLamp(`${p}-${key}`, slave.axis[key]);
    byId(p + "-values").textContent =
      `position ${number(slave.axis.position)}  velocity ${number(slave.axis.velocity)}  target ${number(slave.axis.target)}  (counts)`;
    let points = history.get(slave.position) || [];
    if (points.length > 0 && nowMs < points[points.length - 1].t) points = [];  // the program started again
    points.push({ t: nowMs, position: slave.axis.position, velocity: slave.axis.velocity });
    points = points.filter((point) => point.t >= nowMs - plotSeconds * 1000);
    history.set(slave.position, points);
    drawPlot(byId(p + "-plot"), points);
  }
  slave.inputs.forEach((on, i) => setLamp(`${p}-input-${i + 1}`, on));
  slave.outputs.forEach((on, i) => setLamp(`${p}-output-${i + 1}`, on));
  const faults = byId(p + "-faults");
  faults.replaceChildren(...slave.faults.map((fault) =>
    element("li", {}, `${fault.name} (code ${fault.code}): ${fault.text}`)));
}

function show(snapshot) {
  const shape = JSON.stringify(snapshot.slaves.map((slave) => [slave.position, slave.name, slave.model]));
  if (shape !== layout) {
    layout = shape;
    history.clear();
    byId("slaves").replaceChildren(...snapshot.slaves.map(buildSlave));
  }
  const clock = snapshot.virtual_clock ? "virtual" : "real";
  byId("clock").textContent = `clock (${clock}): ${(snapshot.now_ms / 1000).toFixed(3)} s`;
  setLamp("link-lamp", snapshot.link_up);
  byId("file").textContent = snapshot.network_open ? "network file: " + snapshot.file
    : snapshot.file ? "network closed (last file: " + snapshot.file + ")" : "no network opened yet";
  for (const slave of snapshot.slaves) updateSlave(slave, snapshot.last_call_ms);
  byId("trace").textContent = snapshot.trace.join("\n");
}

function setConnected(connected) {
  const status = byId("connection");
  status.textContent = connected ? "connected" : "disconnected";
  status.className = "status " + (connected ? "connected" : "disconnected");
}

// The stream of snapshots, read with fetch so that it carries the token's header.
// It ends when the program does; the page keeps asking until it is back.
async function readStream() {
  const response = await fetch("events", { headers: withToken, cache: "no-store" });
  if (!response.ok) throw new Error((await response.text()).trim());
  setConnected(true);
  const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
  let pending = "";
  for (;;) {
    const { value, done } = await reader.read();
    if (done) return;
    pending += value;
    let end;
    while ((end = pending.indexOf("\n\n")) >= 0) {
      const message = pending.slice(0, end);
      pending = pending.slice(end + 2);
      const data = message.split("\n").filter((line) => line.startsWith("data: ")).map((line) => line.slice(6));
      if (data.length > 0) show(JSON.parse(data.join("\n")));
    }
  }
}

async function connect() {
  try {
    await readStream();
  } catch (failure) {
    if (String(failure).includes("token")) say(String(failure.message || failure));
  }
  setConnected(false);
  setTimeout(connect, 1000);
}

async function saveScenario() {
  try {
    const response = await fetch("scenario", { headers: withToken });
    const text = await response.text();
    byId("scenario").value = text;
    const link = byId("download-scenario");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    link.hidden = false;
  } catch (failure) {
    say("the scenario did not come: " + failure);
  }
}

document.addEventListener("DOMContentLoaded", () => {
  for (const control of document.querySelectorAll("button[data-action]"))
    control.addEventListener("click", () => act({ action: control.dataset.action, value: control.dataset.value }));
  byId("save-scenario").addEventListener("click", saveScenario);
  if (!token) say("this address has no access token: open the address the program printed");
  connect();
});
