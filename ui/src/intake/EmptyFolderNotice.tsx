import { AlertTriangle } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { NoticeCard } from './NoticeCard';
import { layers } from '../lib/layers';

/** A folder chosen with "Scan" that holds no media file, sub-folders included. */
export function EmptyFolderNotice({ folderPath, onAcknowledge }: { folderPath: string; onAcknowledge: () => void }) {
  const ok = useRef<HTMLButtonElement>(null);
  useEffect(() => ok.current?.focus(), []);
  return (
    <NoticeCard
      layer={layers.runStopper}
      widthClass="max-w-lg"
      tone="yellow"
      framed
      testId="empty-folder-notice"
      icon={<AlertTriangle size={22} />}
      title="取り込めるファイルが見つかりませんでした"
      subtitle="選択したフォルダ内にメディアファイルが存在しません。"
      buttons={
        <button
          ref={ok}
          type="button"
          className="rounded-lg bg-accent px-5 py-2 text-sm font-semibold text-white hover:bg-accent-hover"
          onClick={onAcknowledge}
        >
          了解
        </button>
      }
    >
      <div className="space-y-4 overflow-y-auto px-6 py-4 text-sm">
        <div>
          <p className="text-xs font-semibold uppercase tracking-wide text-text-secondary">対象フォルダ</p>
          <p data-testid="empty-folder-path" className="mt-1 break-all rounded-lg bg-background p-2 font-mono text-xs">
            {folderPath}
          </p>
        </div>
        <div className="space-y-2 rounded-lg border border-surface-hover p-3 leading-relaxed">
          <p className="font-semibold">■ 主な原因</p>
          <ul className="list-disc pl-5">
            <li>フォルダが空。</li>
            <li>サブフォルダも含めて、動画 / 音楽ファイル以外 (ドキュメント等) しか入っていない。</li>
          </ul>
          <p className="font-semibold">■ ヒント</p>
          <p>
            サブフォルダ内のメディアファイルも自動で再帰的に探索します。それでも見つからなかった場合はフォルダの中身をご確認ください。
          </p>
        </div>
      </div>
    </NoticeCard>
  );
}
