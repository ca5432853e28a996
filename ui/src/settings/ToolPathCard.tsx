// The tool-path card: a header that expands it, and the ffmpeg and external-player fields with
// their check status. Each field's block carries the exec-drop marker the drop router looks for.

import { Check, ChevronDown, LoaderCircle, Monitor, X } from 'lucide-react';
import type { ReactNode } from 'react';
import type { ToolPathState, ToolPathStatus } from '../model/tool-paths';

export interface ToolPathField {
  path: string;
  check: ToolPathState;
  onChange: (path: string) => void;
}

export interface ToolPathCardProps {
  expanded: boolean;
  onToggle: () => void;
  ffmpeg: ToolPathField;
  externalPlayer: ToolPathField;
}

const isBlank = (text: string) => text.trim() === '';

function FfLetters() {
  return <span className="rounded bg-emerald-600/80 px-1 font-mono text-[10px] font-bold text-white">FF</span>;
}

/** "✓" valid, "✗" invalid, "…" idle or checking. */
function Badge({ prefix, status }: { prefix: string; status: ToolPathStatus }) {
  const [mark, colour] =
    status === 'valid'
      ? ['✓', 'text-green-500']
      : status === 'invalid'
        ? ['✗', 'text-red-500']
        : ['…', 'text-text-secondary'];
  return (
    <span className={`rounded bg-background/60 px-1.5 py-0.5 font-mono text-[10px] ${colour}`}>
      {prefix} {mark}
    </span>
  );
}

function StatusPill({ status }: { status: ToolPathStatus }) {
  if (status === 'valid')
    return (
      <span className="flex items-center gap-1 rounded-full bg-green-500/15 px-2 py-0.5 text-[10px] font-semibold text-green-500">
        <Check size={12} /> Valid
      </span>
    );
  if (status === 'invalid')
    return (
      <span className="flex items-center gap-1 rounded-full bg-red-500/15 px-2 py-0.5 text-[10px] font-semibold text-red-500">
        <X size={12} /> Error
      </span>
    );
  return (
    <span className="flex items-center gap-1 rounded-full bg-background/60 px-2 py-0.5 text-[10px] font-semibold text-text-secondary">
      {status === 'checking' && <LoaderCircle size={12} className="animate-spin" data-testid="checking-ring" />}
      Checking
    </span>
  );
}

function ToolPathBlock(props: {
  marker: 'ffmpeg' | 'externalPlayer';
  icon: ReactNode;
  title: string;
  help: string;
  placeholder: string;
  field: ToolPathField;
}) {
  const { path, check, onChange } = props.field;
  const border =
    check.status === 'valid'
      ? 'border-green-500'
      : check.status === 'invalid'
        ? 'border-red-500'
        : 'border-surface-hover focus:border-accent';
  return (
    <div data-exec-drop={props.marker} className="flex flex-col gap-2 rounded-lg bg-background/40 p-3">
      <div className="flex items-center gap-2">
        {props.icon}
        <span className="text-sm font-medium text-text-primary">{props.title}</span>
        {!isBlank(path) && <StatusPill status={check.status} />}
      </div>
      <p className="text-xs leading-relaxed text-text-secondary">{props.help}</p>
      <input
        type="text"
        value={path}
        placeholder={props.placeholder}
        spellCheck={false}
        aria-label={props.title}
        onChange={(event) => onChange(event.target.value)}
        className={`w-full rounded-lg border bg-surface px-3 py-2 font-mono text-xs text-text-primary outline-none ${border}`}
      />
      {check.status === 'valid' && check.detected && (
        <p className="truncate font-mono text-[11px] text-text-secondary" title={check.detected}>
          Detected: {check.detected}
        </p>
      )}
      {check.status === 'invalid' && (
        <p className="font-mono text-[11px] text-red-500">Invalid path or file not found</p>
      )}
    </div>
  );
}

export function ToolPathCard(props: ToolPathCardProps) {
  const { ffmpeg, externalPlayer } = props;
  return (
    <div className="rounded-xl bg-surface-hover/60 md:col-span-2">
      <button
        type="button"
        aria-expanded={props.expanded}
        onClick={props.onToggle}
        className="flex w-full items-center gap-2 p-4 text-left"
      >
        <FfLetters />
        <Monitor size={16} className="text-text-secondary" />
        <span className="text-sm font-semibold text-text-primary">FFmpeg / 外部プレーヤーPATH入力</span>
        {!props.expanded && (
          <span className="flex gap-1">
            {!isBlank(ffmpeg.path) && <Badge prefix="FF" status={ffmpeg.check.status} />}
            {!isBlank(externalPlayer.path) && <Badge prefix="EXT" status={externalPlayer.check.status} />}
          </span>
        )}
        <ChevronDown
          size={18}
          className={`ml-auto text-text-secondary transition-transform ${props.expanded ? 'rotate-180' : ''}`}
        />
      </button>
      {props.expanded && (
        <div className="grid grid-cols-1 gap-3 px-4 pb-4 md:grid-cols-2">
          <ToolPathBlock
            marker="ffmpeg"
            icon={<FfLetters />}
            title="FFmpegパス (オプション)"
            help="FFmpegをインストールしている場合、ffmpeg の実行ファイルのパスを指定すると一部機能が高速化・拡充されます。"
            placeholder="例: /usr/bin/ffmpeg"
            field={ffmpeg}
          />
          <ToolPathBlock
            marker="externalPlayer"
            icon={<Monitor size={16} className="text-text-secondary" />}
            title="外部プレーヤー実行ファイル (オプション)"
            help="VLC media player などの実行ファイルのパスを指定すると、コーデックエラー時に「外部プレーヤーで開く」ボタンが表示されます。"
            placeholder="例: /usr/bin/vlc"
            field={externalPlayer}
          />
        </div>
      )}
    </div>
  );
}
