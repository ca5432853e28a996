import { AlertTriangle } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { NoticeCard } from './NoticeCard';
import { formatBytes } from './notice-text';
import type { DiskSpaceQuestion } from '../model/registration';
import { layers } from '../lib/layers';

export interface DiskSpaceWarningProps {
  question: DiskSpaceQuestion;
  onAnswer: (goOn: boolean) => void;
}

/** Asked before a registration that may fill the data volume; "中止" has the focus. */
export function DiskSpaceWarning({ question, onAnswer }: DiskSpaceWarningProps) {
  const stop = useRef<HTMLButtonElement>(null);
  useEffect(() => stop.current?.focus(), []);
  return (
    <NoticeCard
      layer={layers.runStopper}
      widthClass="max-w-lg"
      tone="red"
      framed
      testId="disk-space-warning"
      icon={<AlertTriangle size={22} />}
      title="ディスクの空き容量が不足する可能性があります"
      subtitle="取り込みを開始する前にご確認ください。"
      buttons={
        <>
          <button
            type="button"
            className="rounded-lg bg-surface-hover px-4 py-2 text-sm hover:opacity-80"
            onClick={() => onAnswer(true)}
          >
            そのまま続行
          </button>
          <button
            ref={stop}
            type="button"
            className="rounded-lg bg-accent px-4 py-2 text-sm font-semibold text-white hover:bg-accent-hover"
            onClick={() => onAnswer(false)}
          >
            中止
          </button>
        </>
      }
    >
      <div className="space-y-4 overflow-y-auto px-6 py-4 text-sm">
        <dl className="space-y-1">
          <Row label="取り込み予定ファイル数" value={`${question.fileCount} 件`} valueClass="" />
          <Row
            label="想定必要容量 (サムネイル)"
            value={formatBytes(question.neededBytes)}
            valueClass="text-yellow-500"
          />
          <Row label="現在の空き容量" value={formatBytes(question.availableBytes)} valueClass="text-red-500" />
        </dl>
        <div className="space-y-2 rounded-lg border border-yellow-500/60 p-3 leading-relaxed">
          <p className="font-semibold">■ そのまま続行した場合</p>
          <p>
            動画ファイル自体の登録は進みますが、<strong>容量が尽きた時点でサムネイル画像の生成・保存が失敗</strong>{' '}
            します。失敗したファイルは取り込み結果のお知らせで一覧表示されます。
          </p>
          <p className="font-semibold">■ おすすめの対応</p>
          <p>
            一度<strong>「中止」</strong>を選び、ディスクの空き容量を確保してから取り込み直してください。
          </p>
        </div>
        <p className="text-xs text-text-secondary opacity-70">
          ※ 推定値は 1 件あたり最大 300 KB (HIGH 解像度・四分割サムネ想定) × 1.5
          倍の安全マージンで算出しています。実際の使用量はもっと小さくなる場合があります。
        </p>
      </div>
    </NoticeCard>
  );
}

function Row({ label, value, valueClass }: { label: string; value: string; valueClass: string }) {
  return (
    <div className="flex justify-between gap-4">
      <dt className="text-text-secondary">{label}</dt>
      <dd className={`font-mono ${valueClass}`}>{value}</dd>
    </div>
  );
}
